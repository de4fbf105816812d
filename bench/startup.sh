#!/usr/bin/env bash
# Runs bench_startup on a virtual X server of its own, in a private D-Bus
# session, so the figures do not depend on the desktop it is started from.
#   bench/startup.sh [runs]   (from the source tree, after a build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exec xvfb-run -a -s "-screen 0 1280x800x24 -br" \
  dbus-run-session -- "$root/build/bench/bench_startup" "${1:-15}" \
  "$root/build/bin/pos" "$root/build/bench/startup_minimal"

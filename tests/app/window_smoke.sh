#!/usr/bin/env bash
# Starts the application on a private X display and takes a screenshot once a
# window titled "Daduvi" is mapped. Usage: window_smoke.sh <pos> <screenshot.png>
set -euo pipefail
pos="$1"
shot="$2"

display=":$((90 + RANDOM % 500))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# How long to wait for the display and the window before calling them missing:
# far beyond what a loaded two-core run needs, as tests/support/backstop.h.
backstop=$((SECONDS + 120))

export DISPLAY="$display"
until xdpyinfo >/dev/null 2>&1; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb exited early"; exit 1; }
  [ "$SECONDS" -lt "$backstop" ] || { echo "the display did not come up"; exit 1; }
  sleep 0.1
done

QT_QPA_PLATFORM=xcb "$pos" &
app_pid=$!

while [ "$SECONDS" -lt "$backstop" ]; do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Daduvi"'; then
    sleep 0.5
    import -window root "$shot"
    echo "window shown; screenshot in $shot"
    exit 0
  fi
  kill -0 "$app_pid" 2>/dev/null || { echo "the application exited early"; exit 1; }
  sleep 0.1
done
echo "no window titled Daduvi appeared"
exit 1

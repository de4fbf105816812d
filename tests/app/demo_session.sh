#!/usr/bin/env bash
# Runs scripts/demo-session as scripts/run --demo does, offscreen, for a user
# with a HOME and a temporary folder of their own. Once the application is up
# it ends the application, and checks that the back office stopped with it,
# that the demo left nothing in the temporary folder (its profile, the back
# office's certificates) and that it wrote nothing into the user's HOME.
#   Usage: demo_session.sh <demo-session> <build folder>
set -euo pipefail
session="$1"
build="$2"
user_home="$(mktemp -d)"
user_tmp="$(mktemp -d)"
out="$(mktemp)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$user_home" "$user_tmp" "$out"
}
trap cleanup EXIT

HOME="$user_home" XDG_CONFIG_HOME="$user_home/.config" XDG_DATA_HOME="$user_home/.local/share" \
  XDG_CACHE_HOME="$user_home/.cache" TMPDIR="$user_tmp" QT_QPA_PLATFORM=offscreen \
  "$session" "$build" >"$out" 2>&1 &
pid=$!

descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}
# The program of that name among the session's processes, once it runs.
running() {
  local p
  for p in $(descendants "$pid"); do
    if [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "$1" ]; then echo "$p"; fi
  done
}

# How long to wait for the demo to come up before calling it missing: far
# beyond what a loaded two-core run needs, as tests/support/backstop.h.
backstop=$((SECONDS + 120))
app=""
until [ -n "$app" ]; do
  kill -0 "$pid" 2>/dev/null || { cat "$out"; echo "the demo ended before its application ran"; exit 1; }
  [ "$SECONDS" -lt "$backstop" ] || { cat "$out"; echo "the demo's application did not start"; exit 1; }
  sleep 0.1
  app="$(running pos_demo)"
done
office="$(running pos_test_backof)"
[ -n "$office" ] || { cat "$out"; echo "no back office runs beside the application"; exit 1; }
grep -q '^    user:     caixa$' "$out" || { cat "$out"; echo "the sign-in was not printed"; exit 1; }

kill "$app"
status=0
wait "$pid" || status=$?
pid=""
if kill -0 "$office" 2>/dev/null; then
  echo "the back office outlived the application"
  exit 1
fi
left="$(find "$user_tmp" "$user_home" -mindepth 1)"
if [ -n "$left" ]; then
  echo "the demo left files behind:"
  echo "$left"
  exit 1
fi
echo "the demo ended with the application (status $status) and left nothing behind"

#!/usr/bin/env bash
# Every symbol that a module of the program needs is there when the program
# loads it: in the program, which exports its own, in the module, or in a
# library either of them links. A module that did not fit would otherwise fail
# only when a user first opened what it serves.
#   modules_resolve.sh <program> <module>...
set -euo pipefail
program="$1"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The files a binary loads: its libraries and the dynamic loader.
loaded() {
  ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }'
}
defined() {
  for file in "$@"; do
    nm -D --defined-only "$file" | awk 'NF == 3 { sub(/@.*/, "", $3); print $3 }'
  done | sort -u
}
loaded "$program" | sort -u >"$work/program-files"
defined "$program" $(cat "$work/program-files") >"$work/program"
status=0
for module in "$@"; do
  defined "$module" $(loaded "$module" | sort -u | comm -23 - "$work/program-files") |
    sort -u -m - "$work/program" >"$work/provided"
  missing="$(nm -D --undefined-only "$module" | awk '$1 == "U" { sub(/@.*/, "", $2); print $2 }' |
    sort -u | comm -23 - "$work/provided")"
  if [ -n "$missing" ]; then
    echo "$(basename "$module") needs what neither it nor $(basename "$program") provides:"
    c++filt <<<"$missing"
    status=1
  fi
done
exit "$status"

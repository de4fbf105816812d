#!/usr/bin/env bash
# The program starts without the libraries of the facilities that its modules
# bring in when first used: none of the named libraries is among the files
# the dynamic loader maps for the program itself.
#   start_libraries.sh <program> <library name>...
set -euo pipefail
program="$1"
shift
loaded="$(ldd "$program" | awk '{ print $1 }' | sed 's/\.so.*//')"
status=0
for library in "$@"; do
  if grep -qFx "$library" <<<"$loaded"; then
    echo "$(basename "$program") loads $library at its start"
    status=1
  fi
done
exit "$status"

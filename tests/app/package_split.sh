#!/usr/bin/env bash
# Lists what one part of scripts/install-deps lacks to build the given targets,
# and fails when it lacks anything. Every file of the system that their build
# reads (the headers each object was compiled from, as the build recorded
# them, and the tools and libraries its commands name) belongs to a Debian
# package, which the part must install: one of its packages, or a package
# that one of them depends on.
#   Usage: package_split.sh <install-deps> <application|demo> <build folder> <target>...
set -euo pipefail
install_deps="$1"
part="$2"
build="$(cd "$3" && pwd)"
shift 3
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
case "$part" in
  application) mapfile -t packages < <("$install_deps" --list) ;;
  demo) mapfile -t packages < <("$install_deps" --list --demo) ;;
  *) echo "package_split: unknown part $part" >&2; exit 2 ;;
esac
mapfile -t everything < <("$install_deps" --list --tests)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The part's packages and all they depend on, as installed here.
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances "${packages[@]}" |
  grep -v '^[ <]' | sed 's/:.*//' | sort -u >"$work/provided"

# Every command the targets need, and what their objects were compiled from.
ninja -C "$build" -t commands "$@" >"$work/commands"
if ! grep -q . "$work/commands"; then
  echo "package_split: ninja knows no commands for $*" >&2
  exit 1
fi
mapfile -t objects < <(grep -oE ' -o [^ ]+\.o( |$)' "$work/commands" | awk '{ print $2 }' | sort -u)
(cd "$build" && ninja -t deps "${objects[@]}") >"$work/deps"
if grep -q 'deps not found' "$work/deps"; then
  echo "package_split: objects of $* are not built yet (ninja -C $build $*)" >&2
  exit 1
fi
launcher="$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$build/CMakeCache.txt")"
{
  # Headers: the indented lines of the dependency log.
  grep -E '^ +/' "$work/deps" | sed 's/^ *//'
  # Tools and libraries named by absolute path, and libraries named by -l.
  tr ' ' '\n' <"$work/commands" | tr -d '"'\' | grep -E '^/' || true
  for library in $(tr ' ' '\n' <"$work/commands" | sed -n 's/^-l\([A-Za-z0-9_+.-]*\)$/\1/p' | sort -u); do
    c++ -print-file-name="lib$library.so"
  done
  # The tools that configuring needs as well.
  sed -n 's/^\(CMAKE_COMMAND\|CMAKE_MAKE_PROGRAM\|CMAKE_CXX_COMPILER\|PKG_CONFIG_EXECUTABLE\):[A-Z]*=//p' \
    "$build/CMakeCache.txt"
} | grep -vE "^($source_dir|$build)/" | grep -vFx "${launcher:-/nonexistent}" | sort -u |
  while read -r file; do
    if [ -f "$file" ]; then printf '%s\n' "$file"; fi
  done >"$work/files"

# Which package each file came in: the file as named, where it leads, and the
# other side of the merged /usr.
awk 'FNR == 1 { package = FILENAME; sub(/.*\//, "", package); sub(/\.list$/, "", package)
                sub(/:.*/, "", package) }
     { print $0 "\t" package }' /var/lib/dpkg/info/*.list >"$work/owners"
while read -r file; do
  real="$(readlink -f "$file")"
  printf '%s\t%s\t%s\t%s\n' "$file" "$real" "${real#/usr}" "/usr$real"
done <"$work/files" >"$work/names"
awk -F '\t' 'NR == FNR { if (!($1 in owner)) owner[$1] = $2; next }
             { found = ""
               for (i = 1; i <= 4 && found == ""; ++i) if ($i in owner) found = owner[$i]
               print (found == "" ? "?" : found) "\t" $1 }' \
  "$work/owners" "$work/names" | sort -u >"$work/needed"

# One line for each package the part lacks, with one of the files it holds.
lacking=0
while IFS=$'\t' read -r package count file; do
  if [ "$package" = "?" ]; then
    echo "package_split: no installed package holds $file (and $((count - 1)) more such files)"
  elif printf '%s\n' "${everything[@]}" | grep -qFx "$package"; then
    echo "package_split: the $part part lacks $package, which another part lists, for $count files such as $file"
  else
    echo "package_split: the $part part lacks $package, which no part lists, for $count files such as $file"
  fi
  lacking=$((lacking + 1))
done < <(awk -F '\t' 'NR == FNR { provided[$1] = 1; next }
                     !($1 in provided) { if (!($1 in count)) example[$1] = $2; ++count[$1] }
                     END { for (p in count) print p "\t" count[p] "\t" example[p] }' \
           "$work/provided" "$work/needed" | sort)
echo "package_split: $*: $(wc -l <"$work/needed") files of $(cut -f1 "$work/needed" | sort -u | wc -l) packages; the $part part lacks $lacking of them"
[ "$lacking" -eq 0 ]

#!/usr/bin/env bash
# The ratios of a benchmark program in instructions instead of time: each
# benchmark runs under callgrind, which counts the instructions of its own
# iterations only, so the figures do not move with the load of the machine.
#   bench/callgrind_ratios.sh build/bench/bench_readers PATH:BASELINE:BUDGET ...
set -euo pipefail
program="$1"
shift
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
declare -A per_iteration
count() {
  local name="$1"
  [ -n "${per_iteration[$name]:-}" ] && return
  # Dumps match a function's whole name only, not a pattern.
  valgrind --tool=callgrind --toggle-collect="*${name}(*" \
    --dump-after="(anonymous namespace)::${name}(benchmark::State&)" \
    --dump-after="${name}(benchmark::State&)" --callgrind-out-file="$out/$name" \
    "$program" --benchmark_filter="^${name}\$" --benchmark_repetitions=1 \
    --benchmark_min_time=0.2 --benchmark_color=false >"$out/$name.txt" 2>/dev/null
  local iterations total
  # name, time, unit, CPU time, unit, iterations
  sed -i "s/\x1b\[[0-9;]*m//g" "$out/$name.txt"
  iterations="$(awk -v n="$name" '$1 == n || index($1, n "/") == 1 { print $6; exit }' "$out/$name.txt")"
  local last
  last="$(ls "$out/$name".* | grep -E '\.[0-9]+$' | sort -t. -k2 -n | tail -1)"
  total="$(callgrind_annotate "$last" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')"
  per_iteration[$name]="$((total / iterations))"
}
printf '%-28s %-28s %14s %14s %7s %7s\n' path against "Ir/iteration" "baseline Ir" ratio budget
for ratio in "$@"; do
  IFS=: read -r path baseline budget <<<"$ratio"
  count "$path"
  count "$baseline"
  awk -v p="${per_iteration[$path]}" -v b="${per_iteration[$baseline]}" -v budget="$budget" \
    -v path="$path" -v base="$baseline" 'BEGIN {
      r = p / b
      printf "%-28s %-28s %14d %14d %7.2f %7.2f%s\n", path, base, p, b, r, budget, r <= budget ? "" : "  over budget"
    }'
done

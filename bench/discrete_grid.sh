#!/usr/bin/env bash
# Discrete mating files of 10, 30, 60, 100 and 500 types shown through the
# real window (discrete_grid_bench) and, up to 100 types, by a plain Tk script
# building one widget per cell (discrete_grid.tcl); each run in a fresh
# process, so the peak memory is that of one process. Prints every run, then
# the median of each figure over the runs.
#   bench/discrete_grid.sh [build-dir] [runs]     (needs DISPLAY)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
lines="$folder/lines"
for n in 10 30 60 100 500; do
  for ((k = 0; k < runs; k++)); do
    "$build/bench/discrete_grid_bench" "$n" "$folder" | tee -a "$lines"
    # A grid of one widget per cell takes minutes past 100 types.
    if [ "$n" -le 100 ]; then
      wish bench/discrete_grid.tcl "$folder/bench_$n.txt" "$folder/bench_${n}_b.txt" | tee -a "$lines"
    fi
  done
done
echo
echo "medians of $runs runs (memory: the growth of the peak over the empty window's, in MiB)"
awk '
  function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    key = $1 " " $2
    if (!(key in seen)) { seen[key] = 1; order[++keys] = key }
    for (f = 3; f <= NF; f++) {
      split($f, kv, "=")
      if (kv[1] == "empty_kib") empty = kv[2]
      if (kv[1] == "peak_kib") values[key, "grow_mib"] = values[key, "grow_mib"] " " (kv[2] - empty) / 1024
      else values[key, kv[1]] = values[key, kv[1]] " " kv[2]
    }
  }
  END {
    printf "%-16s %9s %11s %9s %9s %9s\n", "", "load ms", "replace ms", "step ms", "close ms", "grow MiB"
    for (k = 1; k <= keys; k++) {
      key = order[k]
      printf "%-16s %9.1f %11.1f %9.2f %9.1f %9.1f\n", key, median(values[key, "load_ms"]),
             median(values[key, "replace_ms"]), median(values[key, "step_ms"]), median(values[key, "close_ms"]),
             median(values[key, "grow_mib"])
    }
  }' "$lines"

#!/usr/bin/env bash
# Discrete mating files of 10, 30, 60 and 100 types shown through the real
# window (discrete_grid_bench) and by a plain Tk script building the same
# widgets (discrete_grid.tcl); each size runs in a fresh process, so the peak
# memory is that of one load.
#   bench/discrete_grid.sh [build-dir] [runs]     (needs DISPLAY)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
for n in 10 30 60 100; do
  for ((k = 0; k < runs; k++)); do
    "$build/bench/discrete_grid_bench" "$n" "$folder"
    wish bench/discrete_grid.tcl "$folder/bench_$n.txt"
  done
done

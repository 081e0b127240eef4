#!/usr/bin/env bash
# Loads format-4 files of 1,000, 100,000 and 1,000,000 rows through the real
# window, then builds the plain Tcl yardstick's list from the same file in
# the same window and alone in wish, one process each, and prints their
# lines side by side. Needs a display (DISPLAY) and a built tree:
#   bench/run_continuous.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 1000 100000 1000000; do
  f="$work/rows_$n.csv"
  { printf '#format,,,\n4,,,\n3,2,1\n3,2,1\nnotes\nPop Fem,Pop Males,Mat Fem,Mat Male\n'
    awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "%d,%d,%d,%d\n", i, i % 97, i % 13, i % 7 }'
  } > "$f"
  "$build/bench/continuous_load_bench" "$f"
  "$build/bench/continuous_load_bench" --tcl "$f"
  printf 'tcl alone      '; wish bench/treeview_load.tcl "$f" | sed 's/^tcl  //'
done

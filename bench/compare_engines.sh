#!/usr/bin/env bash
# The engine's randomizations, two builds in one run: the real engine on
# bench/table_10x10.txt (both randomizations, ITERATIONS each, two threads),
# one build and then the other, the order swapped every run so that neither
# always goes first, each pinned to the same cores. Prints every run's wall
# seconds, then each build's median and the ratio of the medians.
#   bench/compare_engines.sh BEFORE-ENGINE AFTER-ENGINE [runs] [iterations]
# runs default to 3 and iterations to 10000000; CORES (default 2,3) names
# the cores for taskset.
set -euo pipefail
before=$(realpath "${1:?the engine executable to compare against}")
after=$(realpath "${2:?the engine executable to compare}")
cd "$(dirname "$0")"
runs=${3:-3}
iterations=${4:-10000000}
cores=${CORES:-2,3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each engine in a folder of its own: it writes its summary beside itself.
mkdir -p "$work/before" "$work/after" "$work/input"
cp "$before" "$work/before/"
cp "$after" "$work/after/"
cp table_10x10.txt "$work/input/"

one() {  # one NAME: a run of that build, its wall seconds appended to its list
  local exe="$work/$1/$(basename "$before")"
  [ "$1" = after ] && exe="$work/$1/$(basename "$after")"
  /usr/bin/time -f %e -o "$work/time" taskset -c "$cores" "$exe" -path "$work/input/" -input table_10x10.txt \
    -numiter "$iterations" -threads 2 > /dev/null
  echo "$1 $(cat "$work/time")" | tee -a "$work/lines"
}

for ((k = 0; k < runs; k++)); do
  if ((k % 2)); then one after; one before; else one before; one after; fi
done

median() { grep "^$1 " "$work/lines" | cut -d' ' -f2 | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
b=$(median before)
a=$(median after)
echo "median before ${b} s, after ${a} s, before / after $(awk -v b="$b" -v a="$a" 'BEGIN { printf "%.2f", b / a }')"

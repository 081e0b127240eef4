#!/usr/bin/env bash
# The grid's and the list's figures of two builds in one run: for each case
# and run, discrete_grid_bench (10 to 500 types) and continuous_load_bench
# (1,000 to 1,000,000 rows) of one build and then of the other, the order
# swapped every run so that neither always goes first; each in a fresh
# process. Prints every run, then the median of each figure by build.
#   bench/compare_builds.sh BEFORE-BUILD AFTER-BUILD [runs]     (needs DISPLAY)
# GRID_SIZES and LIST_SIZES, when set, name other cases ("30 500", "1000000").
set -euo pipefail
cd "$(dirname "$0")/.."
before=${1:?the build to compare against}
after=${2:?the build to compare}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lines="$work/lines"

both() {  # both K COMMAND-PRINTING-ONE-LINE ARGS...: the builds in this run's order
  local k=$1 name
  shift
  local order=(before after)
  ((k % 2)) && order=(after before)
  for name in "${order[@]}"; do
    local dir=$before
    [ "$name" = after ] && dir=$after
    "$dir/bench/$1" "${@:2}" | sed "s/^/$name /" | tee -a "$lines"
  done
}

for n in ${GRID_SIZES:-10 30 60 100 500}; do
  for ((k = 0; k < runs; k++)); do both "$k" discrete_grid_bench "$n" "$work"; done
done
for n in ${LIST_SIZES:-1000 100000 1000000}; do
  f="$work/rows_$n.csv"
  { printf '#format,,,\n4,,,\n3,2,1\n3,2,1\nnotes\nPop Fem,Pop Males,Mat Fem,Mat Male\n'
    awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "%d,%d,%d,%d\n", i, i % 97, i % 13, i % 7 }'
  } > "$f"
  for ((k = 0; k < runs; k++)); do both "$k" continuous_load_bench "$f"; done
done

echo
echo "medians of $runs runs (grid memory: the growth of the peak over the empty window's, in MiB)"
awk '
  function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    # "BUILD c++ types=N ..." or "BUILD c++ in window  rows=N ..."
    size = ""
    for (f = 2; f <= NF; f++) if ($f ~ /^(types|rows)=/) size = $f
    key = size " " $1
    if (!(key in seen)) { seen[key] = 1; order[++keys] = key }
    for (f = 2; f <= NF; f++) {
      if (split($f, kv, "=") != 2) continue
      if (kv[1] == "empty_kib") empty = kv[2]
      if (kv[1] == "peak_kib") kv[1] = "grow_mib"
      if (kv[1] == "grow_mib") kv[2] = (kv[2] - empty) / 1024
      if (kv[1] == "peak_kb") kv[2] = kv[2] / 1024
      values[key, kv[1]] = values[key, kv[1]] " " kv[2]
    }
  }
  END {
    printf "%-20s %9s %11s %9s %9s %9s %9s %9s %9s %9s\n", "grid", "load ms", "replace ms", "step ms",
           "new ms", "new max", "seen ms", "seen max", "close ms", "grow MiB"
    for (k = 1; k <= keys; k++) if (order[k] ~ /^types/)
      printf "%-20s %9.1f %11.1f %9.2f %9.2f %9.2f %9.2f %9.2f %9.1f %9.1f\n", order[k],
             median(values[order[k], "load_ms"]), median(values[order[k], "replace_ms"]),
             median(values[order[k], "step_ms"]), median(values[order[k], "first_step_ms"]),
             median(values[order[k], "first_step_max_ms"]), median(values[order[k], "seen_step_ms"]),
             median(values[order[k], "seen_step_max_ms"]), median(values[order[k], "close_ms"]),
             median(values[order[k], "grow_mib"])
    printf "%-20s %9s %11s %9s %9s\n", "list", "load ms", "again ms", "step ms", "peak MiB"
    for (k = 1; k <= keys; k++) if (order[k] ~ /^rows/)
      printf "%-20s %9.1f %11.1f %9.3f %9.1f\n", order[k], median(values[order[k], "load_ms"]),
             median(values[order[k], "again_ms"]), median(values[order[k], "scroll_step_ms"]),
             median(values[order[k], "peak_kb"])
  }' "$lines"

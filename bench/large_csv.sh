#!/usr/bin/env bash
# A large continuous file (500 MB by default, format 4, four values of body
# length a row) loaded through the real window of two builds, one after the
# other and each in a fresh process, with answer_watch pinging the window
# the whole time: the load's time, the process's peak resident memory and
# the longest time the window left a ping unanswered, for each build.
#   bench/large_csv.sh BEFORE-BUILD AFTER-BUILD [MB] [FILE]     (needs DISPLAY)
# The file is made once and kept (default /tmp/velutra-large-MB.csv).
set -euo pipefail
cd "$(dirname "$0")/.."
before=${1:?the build to compare against}
after=${2:?the build to compare}
mb=${3:-500}
file=${4:-/tmp/velutra-large-$mb.csv}
if [ ! -s "$file" ]; then
  { printf '#format,,,\n4,,,\n3,2,1\n3,2,1\nnotes\nPop Fem,Pop Males,Mat Fem,Mat Male\n'
    awk -v bytes=$((mb * 1000 * 1000)) 'BEGIN {
      srand(7)
      while (n < bytes) {
        line = sprintf("%.2f,%.2f,%.2f,%.2f", 20 + 5 * rand(), 20 + 5 * rand(), 20 + 5 * rand(), 20 + 5 * rand())
        print line
        n += length(line) + 1
      }
    }'
  } > "$file"
fi
echo "file: $file, $(stat -c %s "$file") bytes, $(($(wc -l < "$file") - 6)) data rows"
for name in before after; do
  dir=$before
  [ "$name" = after ] && dir=$after
  "$after/bench/answer_watch" > /tmp/velutra-answer-$$ &
  watch=$!
  line=$("$dir/bench/continuous_load_bench" "$file")
  wait $watch
  echo "$name $line $(cat /tmp/velutra-answer-$$)"
  rm -f /tmp/velutra-answer-$$
done

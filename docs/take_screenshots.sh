#!/usr/bin/env bash
# Takes the guide's pictures: the window from the build on a private X
# server, driven with xdotool and shot with ImageMagick's import, and the
# engine's figures of both examples, their PDF turned into PNG with pdftoppm.
#   docs/take_screenshots.sh [build folder]      (default: build)
# Needs xvfb, xdotool, imagemagick and poppler-utils.
#
# INPUT and RUN are pressed with their shortcuts (Control-O, Control-R) and
# the chooser takes the typed path in its file name field, which holds the
# focus when it opens, so no click depends on where the buttons are. Only
# four things are placed by the window's layout at its default size on a
# 96 dpi screen: the verdict's line in the results pane (clicked to bring the
# keyboard there), the Iterations field, the first cell of a grid, and a
# point of the pane in the window made larger.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs
work=$(mktemp -d)
trap 'kill "${desk:-}" "${server:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# -displayfd takes a display number no other server holds.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
# A data folder of its own, should the build's folder not take the summaries.
XDG_DATA_HOME=$work/data "$build/VelutraDesk" >"$work/console" 2>&1 &
desk=$!
window=$(xdotool search --sync --class VelutraDesk | head -1)
sleep 1

# wait_for TITLE: until a window of that title is shown (at most 30 s).
wait_for() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" >/dev/null; sleep 0.5; }
keys() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key "$@"; }
shot() {  # shot NAME: the window's area of the screen, boxes included
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+0+0" +repage "$out/$1.png"
}
choose() {  # choose PATH [SHOT]: INPUT, the path typed into the chooser, Open
  keys ctrl+o
  wait_for Open
  xdotool type --delay 10 "$1"
  [ -n "${2:-}" ] && shot "$2"
  xdotool key Return
  sleep 1.5
}
finish_run() {  # RUN, the box shot when asked, OK
  keys ctrl+r
  wait_for Info
  [ -n "${1:-}" ] && shot "$1"
  xdotool key Return
  sleep 1
}
summary() {  # summary NAME: where the window found the summary of input NAME
  sed -n "s/.*Summary file found: \(.*\/VTSummary_$1\.out\).*/\1/p" "$work/console" | tail -1
}
to_heading() {  # to_heading NAME TITLE [X Y]: the pane's view to TITLE of NAME's summary
  # A click (at X Y, over the pane) puts the keyboard in the pane, where
  # each Down moves the view a line; the pane's title and a blank line come
  # before the summary's first line.
  local line
  line=$(grep -n -m1 -x "$2" "$(summary "$1")" | cut -d: -f1)
  xdotool mousemove "${3:-700}" "${4:-402}" click 1
  xdotool key --repeat "$((line + 1))" --delay 15 Down
}

# A first analysis of the discrete example.
shot guide-01-start
choose "$PWD/examples/wing_pattern.txt" guide-02-chooser
shot guide-03-loaded
finish_run guide-04-finished
shot guide-05-results

# The pane's menu, opened with the right button below the verdict, which a
# triple click has selected (so Copy is on).
xdotool mousemove 700 402 click --repeat 3 1
xdotool mousemove 580 445 click 3
shot guide-14-menu
xdotool key Escape

to_heading wing_pattern.txt "BEST MODEL"  # the click also clears the selection
shot guide-06-models

# The continuous example.
choose "$PWD/examples/body_length.csv"
finish_run
shot guide-07-continuous

# A file whose table loads but whose analysis the engine refuses.
printf '#format\n0\n# types\n2\n#premating males\n10 8\n#premating females\n9 9\n#matings\n5 x\n2 6\n' \
  >"$work/typo.txt"
choose "$work/typo.txt"
keys ctrl+r
wait_for "VelutraDesk Error"
shot guide-08-failed
xdotool key Return

# A larger grid, its view moved to the last cell with Control-End.
awk 'BEGIN { n = 30; print "#format\n0\n# number of types\n" n
             for (s = 0; s < 2; s++) { printf s ? "#premating females\n" : "#premating males\n"
                                       for (j = 1; j <= n; j++) printf "%d%s", 20 + j, j < n ? " " : "\n" }
             print "#matings"
             for (i = 1; i <= n; i++) for (j = 1; j <= n; j++) printf "%d%s", (i == j ? 9 : (i + j) % 4), j < n ? " " : "\n" }' \
  >"$work/thirty_types.txt"
choose "$work/thirty_types.txt"
xdotool mousemove 154 352 click 1
keys ctrl+End
shot guide-09-large-grid

# A long run in progress on that grid (the most iterations there are), shot
# once the time it has left is known, then Escape, which ends it.
xdotool mousemove 172 202 click --repeat 3 1
xdotool type "10000000"
keys ctrl+r
sleep 6
shot guide-10-running
keys Escape
sleep 3
xdotool mousemove 172 202 click --repeat 3 1
xdotool type "10000"

# The window made larger: the results pane takes the room, here enough for
# every column of the discrete example's pair indices.
choose "$PWD/examples/wing_pattern.txt"
finish_run
xdotool windowsize --sync "$window" 1680 800
sleep 1
to_heading wing_pattern.txt "PAIR INDICES" 1200 500
shot guide-13-larger
xdotool windowsize --sync "$window" 1024 700

# The engine's figures of the two examples, from where the window found the
# summaries: the PDF at 120 pixels an inch, about 800 pixels across.
pdftoppm -r 120 -png -singlefile "$(summary wing_pattern.txt | sed 's/\.out$/.pdf/')" "$out/guide-11-figures"
pdftoppm -r 120 -png -singlefile "$(summary body_length.csv | sed 's/\.out$/.pdf/')" "$out/guide-12-figures-continuous"
echo "pictures in $out/"

#!/usr/bin/env bash
# Takes the guide's pictures of a first analysis: the window from the build
# on a private X server, driven with xdotool, shot with ImageMagick.
#   docs/take_screenshots.sh [build folder]      (default: build)
# Needs xvfb, xdotool and imagemagick. The clicks are at the places the
# window has at its default size on a 96 dpi screen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs
work=$(mktemp -d)
trap 'kill "${desk:-}" "${server:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
# A data folder of its own, should the build's folder not take the summaries.
XDG_DATA_HOME=$work/data "$build/VelutraDesk" >"$work/console" 2>&1 &
desk=$!
until xdotool search --class VelutraDesk >/dev/null 2>&1; do sleep 0.1; done
sleep 1

shot() {  # shot NAME: the window's area of the screen
  sleep 1
  import -window root -crop 1024x700+0+0 +repage "$out/$1.png"
}
click() { xdotool mousemove "$1" "$2" click 1; }
choose() {  # choose PATH: INPUT, the path typed into the chooser, Open
  click 87 46
  sleep 1
  click 502 427
  xdotool type --delay 10 "$1"
  [ "${2:-}" = shot ] && shot guide-2-chooser
  xdotool key Return
}

shot guide-1-start
choose "$PWD/examples/wing_pattern.txt" shot
shot guide-3-loaded
click 936 668          # RUN
sleep 2
shot guide-4-finished
xdotool key Return     # OK in the box
shot guide-5-results
choose "$PWD/examples/body_length.csv"
click 936 668
sleep 2
xdotool key Return
shot guide-6-continuous
echo "pictures in $out/"

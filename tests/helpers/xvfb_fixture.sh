#!/bin/sh
# The private X server of the window tests, as a CTest fixture:
#   xvfb_fixture.sh start STATE   starts Xvfb and writes its display name
#                                 (":N") to STATE once it accepts clients
#   xvfb_fixture.sh stop STATE    stops it
# The tests read STATE, so they never reach the user's own display. A
# watcher stops the server when the ctest that started it is gone, so an
# interrupted run leaves no server behind.
set -eu

mode=${1:-}
state=${2:-}
if [ -z "$state" ] || { [ "$mode" != start ] && [ "$mode" != stop ]; }; then
  echo "usage: $0 start|stop STATE" >&2
  exit 2
fi

stop_server() {
  if [ -f "$state.pid" ]; then
    kill "$(cat "$state.pid")" 2>/dev/null || true
  fi
  rm -f "$state" "$state.pid" "$state.number"
}

case "$mode" in
  stop)
    stop_server
    ;;
  start)
    stop_server
    if ! command -v Xvfb >/dev/null 2>&1; then
      echo "Xvfb is not on PATH: the window tests need it (Debian package xvfb)" >&2
      exit 1
    fi
    # -displayfd: the server takes a free display number and writes it to
    # descriptor 3 once it is ready.
    : >"$state.number"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state.number" </dev/null >/dev/null 2>"$state.log" &
    server=$!
    echo "$server" >"$state.pid"
    owner=$PPID
    (
      while kill -0 "$owner" 2>/dev/null && kill -0 "$server" 2>/dev/null; do sleep 2; done
      kill "$server" 2>/dev/null || true
    ) </dev/null >/dev/null 2>&1 &
    tries=0
    until grep -q '^[0-9][0-9]*$' "$state.number" 2>/dev/null; do
      if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb ended before it was ready:" >&2
        cat "$state.log" >&2
        exit 1
      fi
      tries=$((tries + 1))
      if [ "$tries" -gt 300 ]; then
        echo "Xvfb was not ready after 30 s" >&2
        stop_server
        exit 1
      fi
      sleep 0.1
    done
    echo ":$(cat "$state.number")" >"$state"
    echo "Xvfb on $(cat "$state") for the window tests"
    ;;
esac

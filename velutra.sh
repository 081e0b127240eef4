#!/usr/bin/env bash
# Set-up, build and run in one step on a Debian machine.
#   ./velutra.sh run    install what is missing, build, open the window
#   ./velutra.sh test   install what is missing, build, run every test
# Packages are installed with apt-get, through sudo when not root.
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
build_dir=${VELUTRA_BUILD_DIR:-build}

packages=(g++ cmake make pkg-config tcl-dev tk-dev libx11-dev libgtest-dev libgmock-dev xvfb xauth fonts-tlwg-purisa)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

case "$mode" in
  run)
    exec "$build_dir/VelutraDesk"
    ;;
  test)
    run_tests=(ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 600)
    if [ -n "${DISPLAY:-}" ]; then
      "${run_tests[@]}"
    else
      xvfb-run -a -s "-screen 0 1280x1024x24" "${run_tests[@]}"
    fi
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

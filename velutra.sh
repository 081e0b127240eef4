#!/usr/bin/env bash
# Set-up, build and run in one step on a Debian machine.
#   ./velutra.sh run    install what building and running need, build, open the window
#   ./velutra.sh test   install what the tests need too, build everything, run every test
# Packages are installed with apt-get, through sudo when not root.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  echo "usage: $0 run|test" >&2
  echo "  run   install what is missing, build, open the window" >&2
  echo "  test  install what is missing, build, run every test (on a private X server)" >&2
}

mode=${1:-run}
case "$mode" in
  run | test) ;;
  -h | --help | help)
    usage
    exit 0
    ;;
  *)
    usage
    exit 2
    ;;
esac
build_dir=${VELUTRA_BUILD_DIR:-build}

# What building and running need (the engine draws its figures with cairo
# and Pango and writes its workbook with libxlsxwriter); the tests add
# GoogleTest, an X server of their own, xauth for the programs they start on
# it, the checkers of the desktop entry and of the manual pages (man-db's man
# renders them), and openpyxl to read the workbook back.
packages=(g++ cmake make pkg-config tcl-dev tk-dev libx11-dev libeigen3-dev libcairo2-dev libpango1.0-dev libpng-dev
  libxlsxwriter-dev fonts-tlwg-purisa)
configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF)
if [ "$mode" = test ]; then
  packages+=(libgtest-dev libgmock-dev xvfb xauth desktop-file-utils man-db python3-openpyxl)
  # The benchmarks are built with the tests, so they keep building.
  configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DVELUTRA_BENCH=ON)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  # sudo resets the environment: the frontend is given to apt-get itself.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # What the packages only recommend is not needed here.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build_dir" "${configure[@]}" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

case "$mode" in
  run)
    exec "$build_dir/VelutraDesk"
    ;;
  test)
    # The window tests start their own X server (a CTest fixture), with or
    # without a display here. A failed test is run once more, as a guard
    # against a machine so loaded that an event comes too late; a test that
    # passed only at its second attempt is named at the end, since it is a
    # fault to mend, not a pass.
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    status=0
    ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:2 \
      | tee "$log" || status=$?
    flaky=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' "$log" | sort -u)
    if [ -n "$flaky" ]; then
      echo
      echo "Failed at the first attempt (passed at the second unless listed as failed above):"
      printf '  %s\n' $flaky
    fi
    exit "$status"
    ;;
esac

#!/usr/bin/env bash
# Installs the Debian packages the kit needs (through sudo when not root),
# then configures and builds the kit in build/.
#   --programs   what running the kit needs; builds only the launcher and
#                the programs (what ./kit uses)
#   --sanitize   what the tests need too, and the AddressSanitizer and
#                UndefinedBehaviorSanitizer build in build-asan/ (./run-tests)
#   --package    what making the Debian package needs (cpack -G DEB, lintian)
#   --web        what the tests need, and emscripten and Chromium for the
#                browser build and its test (tests/web/run)
# Without an option: the tests' packages and build/ alone. It says nothing
# when everything is up to date.
set -euo pipefail
cd "$(dirname "$0")/.."

# Running: the compiler, the window's SDL2, PNG screens, GIF movies, the console fonts
# the PC's fonts are made from, arc for the demo distribution's archives.
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev zlib1g-dev console-setup-linux psf-unifont arc)
# The tests and benchmarks, the window's tests on Xvfb, the man page, the
# readers the trace is checked with, strace to kill the installer mid-run,
# mtools and dosfstools to check the disk images.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libx11-dev xvfb xauth help2man sigrok-cli gtkwave strace mtools dosfstools)
# The Debian package and its checks.
package_packages=(help2man dpkg-dev lintian file)
# The browser build and the headless browser its test drives.
web_packages=(emscripten chromium)
case ${1:-} in
  --programs) ;;
  --package) packages+=("${package_packages[@]}") ;;
  --web) packages+=("${test_packages[@]}" "${web_packages[@]}") ;;
  *) packages+=("${test_packages[@]}") ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

targets=()
[ "${1:-}" = "--programs" ] && targets=(--target programs)

# The build's own lines, less the two it prints when there is nothing to do.
quiet_when_up_to_date() {
  grep -v --line-buffered -e '^\[[0-9/]*\] Re-checking globbed directories' -e '^ninja: no work to do\.$' || true
}

configure_and_build() {  # DIR, extra cmake options...
  local dir=$1
  shift
  # A build configured before packages came (GoogleTest after ./kit) looks again.
  if [ ! -f "$dir/build.ninja" ] || [ ${#missing[@]} -gt 0 ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_WERROR=$werror "$@" >/dev/null
  fi
  cmake --build "$dir" "${targets[@]}" | quiet_when_up_to_date
}

configure_and_build build
if [ "${1:-}" = "--sanitize" ]; then
  configure_and_build build-asan -DKIT_SANITIZE=ON
fi

#!/usr/bin/env bash
# Installs the Debian packages the kit needs (through sudo when not root),
# then configures and builds the kit in build/ (and, with --sanitize, the
# AddressSanitizer and UndefinedBehaviorSanitizer build in build-asan/).
# With --programs it builds only the launcher and the programs, not the
# tests. It says nothing when everything is up to date.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libsdl2-dev libx11-dev libpng-dev zlib1g-dev libbenchmark-dev
          console-setup-linux psf-unifont xvfb xauth arc mtools dosfstools)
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
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIT_WERROR=$werror "$@" >/dev/null
  fi
  cmake --build "$dir" "${targets[@]}" | quiet_when_up_to_date
}

configure_and_build build
if [ "${1:-}" = "--sanitize" ]; then
  configure_and_build build-asan -DKIT_SANITIZE=ON
fi

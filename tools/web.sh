#!/usr/bin/env bash
# kit web: builds the kit for the browser into build-web/ and serves its
# site, build-web/site/, on 127.0.0.1 (any static web server serves it too).
#   --build      only build
#   --port N     serve on port N (default 8080)
# The web build runs the native build's tools (the font maker, the
# catalogue), so it sets up and builds build/ first, as ./kit does.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: kit web [--build] [--port N]"
serve=yes
port=8080
while [ $# -gt 0 ]; do
  case $1 in
    --build) serve=no ;;
    --port)
      [ $# -ge 2 ] || { echo "kit web: --port needs a number" >&2; exit 2; }
      port=$2
      shift ;;
    --port=*) port=${1#--port=} ;;
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "kit web: unknown option $1 ($usage)" >&2; exit 2 ;;
  esac
  shift
done
case $port in
  ''|*[!0-9]*) echo "kit web: --port: expected a port number, not $port" >&2; exit 2 ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "kit web: --port: expected 1 to 65535, not $port" >&2
  exit 2
fi

if ! command -v emcmake >/dev/null; then
  echo "setup: installing emscripten"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq emscripten >/dev/null
fi
# Emscripten's JavaScript optimiser finds its modules through NODE_PATH when
# the machine's node is not Debian's own.
export NODE_PATH=/usr/share/nodejs

tools/setup.sh --programs >&2
cmake --build build --target web_catalogue | { grep -v -e '^ninja: no work to do\.$' || true; }

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f build-web/build.ninja ]; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
fi
# A failed build fails the script (pipefail); grep finding nothing to show does not.
cmake --build build-web ${KIT_WEB_JOBS:+-j"$KIT_WEB_JOBS"} | { grep -v -e '^ninja: no work to do\.$' || true; }

[ $serve = yes ] || exit 0
echo "kit web: serving build-web/site/ at http://127.0.0.1:$port/ (Ctrl-C ends it)"
exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"

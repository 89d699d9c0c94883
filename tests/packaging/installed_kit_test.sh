#!/usr/bin/env bash
# An installed kit works wherever it is put, with the build and source trees
# out of sight: installs the build into a temporary prefix, hides both trees
# behind empty mounts (a private mount namespace; skipped, exit 77, where
# one cannot be had), and runs kit list, a headless program and both demo
# machines from the prefix.
#   installed_kit_test.sh SOURCE_DIR BUILD_DIR shipped|sanitized
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
kind=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! unshare --mount true 2>/dev/null; then
  echo "installed_kit_test: no private mount namespace here (needs root): skipped"
  exit 77
fi
cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null

fail() {
  echo "installed_kit_test: $*" >&2
  exit 1
}

# No file of the installed kit names the trees it was built from (but the
# sanitizers' reports name their sources, in a build never shipped).
if [ "$kind" = shipped ] && found=$(grep -rlF -e "$source_dir" -e "$build_dir" "$work/prefix"); then
  fail "files that name the build or source tree: $found"
fi

# The man page, made from kit --help, has every option the help has.
man_page=$work/prefix/share/man/man1/kit.1.gz
if [ -f "$build_dir/share/man/man1/kit.1.gz" ]; then
  [ -f "$man_page" ] || fail "no man page installed"
  zcat "$man_page" | sed 's/\\-/-/g' >"$work/kit.1"
  for option in $("$work/prefix/bin/kit" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$option" "$work/kit.1" || fail "the man page lacks $option"
  done
fi

mkdir -m 700 "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export KIT_LAB_SETTINGS=$work/lab.conf
unset DISPLAY WAYLAND_DISPLAY
printf '100ms key Enter\n+100ms key Enter\n+100ms key Enter\n+100ms key F9\n20s swap A\n21s key Enter\n40s swap A\n41s key Enter\n100s key Enter\n' >"$work/install.script"
printf '1s key Esc\n2s stop\n' >"$work/zqinst.script"

# Everything below runs with the trees hidden.
unshare --mount bash -euo pipefail -c '
  mount -t tmpfs none "$1"
  [ "$2" = "$1" ] || [ "${2#$1/}" != "$2" ] || mount -t tmpfs none "$2"
  kit=$3/prefix/bin/kit
  work=$3
  "$kit" list >"$work/list"
  grep -q "^  ledswitch " "$work/list" || { echo "kit list: no ledswitch"; exit 1; }
  grep -q "^  install " "$work/list" || { echo "kit list: no install"; exit 1; }
  code=0
  "$kit" --display headless --until 2s --log "$work/motorleft.log" motorleft || code=$?
  [ "$code" = 124 ] || { echo "motorleft: exit code $code"; exit 1; }
  grep -q " out 0378 " "$work/motorleft.log" || { echo "motorleft turned no motor"; exit 1; }
  "$kit" --display headless --script "$work/install.script" --log "$work/install.log" install ||
    { echo "the installer on its demo machine: exit code $?"; exit 1; }
  grep -q "exec C:.ZQ.CFGMOVER.EXE" "$work/install.log" || { echo "the installer did not reach its end"; exit 1; }
  [ -f "$XDG_DATA_HOME/kit/install/hd/ZQ/ZQC.EXE" ] || { echo "the installer installed nothing"; exit 1; }
  code=0
  "$kit" --display headless --script "$work/zqinst.script" --screen "$work/zqinst.screen" zqinst || code=$?
  [ "$code" = 124 ] || { echo "zqinst on its demo machine: exit code $code"; exit 1; }
  grep -q "Installation Menu" "$work/zqinst.screen" || { echo "zqinst did not open its demo ZQ.EXE"; exit 1; }
' hidden "$source_dir" "$build_dir" "$work" || fail "the installed kit failed with the trees hidden"
echo "installed_kit_test: the installed kit runs with the build and source trees hidden"

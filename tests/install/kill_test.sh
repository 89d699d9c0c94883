#!/bin/sh
# The installer killed at any point of its work, as strace stops it at each
# call of the kind that changes the disk:
#  - SIGTERM, SIGINT or SIGHUP while the hard-disk plan copies leave no
#    NAME.$$$ behind, as an abort does;
#  - SIGKILL at every rename, delete and program start of the update leaves
#    the user's ZQ.EXE the old one or the new one, never neither or a mix.
# Usage: kill_test.sh KIT DEMO_COMMANDS_DIR DEMO_INSTALL_DIR
set -u
kit=$1 tools=$2 demo=$3
command -v strace >/dev/null || { echo "kill_test: strace is missing (tools/setup.sh installs it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work"
# LeakSanitizer cannot work under ptrace: in a sanitizer build the runs
# here are checked for leaks by the rest of the suite.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Failures are gathered in a file: the runs go four at a time.
fail() { echo "FAIL: $*" >>"$work/failures"; }
jobs_running=0
in_background() {
  "$@" &
  jobs_running=$((jobs_running + 1))
  if [ "$jobs_running" -ge 4 ]; then
    wait
    jobs_running=0
  fi
}

# Welcome, source drive A, the main menu's line $1 (from 0), F9, and a key
# for the final message.
script_for() {
  {
    printf '1s key Enter\n2s key Enter\n'
    i=0
    while [ "$i" -lt "$1" ]; do printf '+100ms key Down\n'; i=$((i + 1)); done
    printf '+100ms key Enter\n+100ms key F9\n60s key Enter\n'
  }
}
script_for 0 >"$work/hard.script"
script_for 1 >"$work/update.script"

# install on the demo distribution onto C: = $1, with the script $2, under
# strace with the options that follow.
run_install() {
  c=$1 script=$2
  shift 2
  strace -o /dev/null "$@" "$kit" --display headless --script "$script" \
    --exec "UNPACK.COM=$tools/unpack" --exec "WHELP.COM=$tools/whelp" --exec "CFGMOVER.EXE=$tools/cfgmover" \
    --drive "A=$demo/all" --drive "C=$c" install >/dev/null 2>&1
}

# How often the installer calls each syscall of $2 in a whole run of plan $1.
calls() {
  rm -rf "$work/count" && mkdir -p "$work/count/c"
  [ "$1" = update ] && cp -r "$demo/old15/." "$work/count/c"
  run_install "$work/count/c" "$work/$1.script" -c -o "$work/count/summary" -e "trace=$2"
  awk -v name="$3" '$NF == name { print $4 }' "$work/count/summary"
}

# --- Signals during the copy: no NAME.$$$ is left -------------------------
writes=$(calls hard write write)
[ -n "$writes" ] && [ "$writes" -gt 10 ] || fail "the hard-disk plan made only '$writes' writes"
signalled_at() {
  c="$work/term-$1-$2"
  mkdir -p "$c"
  run_install "$c" "$work/hard.script" -e trace=write -e "inject=write:signal=SIG$1:when=$2"
  left=$(find "$c" -name '*.$$$' | head -3)
  [ -z "$left" ] || fail "SIG$1 at write $2 left $left"
  rm -rf "$c"
}
n=1
while [ "$n" -le "${writes:-0}" ]; do
  in_background signalled_at TERM "$n"
  # SIGINT and SIGHUP at every fifth write.
  if [ $((n % 5)) -eq 0 ]; then
    in_background signalled_at INT "$n"
    in_background signalled_at HUP "$n"
  fi
  n=$((n + 1))
done
wait

# --- SIGKILL in the update: ZQ.EXE is old or new ---------------------------
cp -r "$demo/old15" "$work/reference"
run_install "$work/reference" "$work/update.script" || fail "the update does not run to its end"
old=$(cksum <"$demo/old15/ZQ/ZQ.EXE")
new=$(cksum <"$work/reference/ZQ/ZQ.EXE")
# The distribution's ZQ.EXE before the settings are carried into it is
# neither, so that putting it in place too early shows.
[ "$(cksum <"$demo/all/ZQ.EXE")" != "$old" ] || fail "the demo's old and new ZQ.EXE are the same"
killed_before() {
  c="$work/kill-$1-$2"
  cp -r "$demo/old15" "$c"
  run_install "$c" "$work/update.script" -e "trace=$1" -e "inject=$1:signal=SIGKILL:when=$2"
  if [ -f "$c/ZQ/ZQ.EXE" ]; then
    now=$(cksum <"$c/ZQ/ZQ.EXE")
    [ "$now" = "$old" ] || [ "$now" = "$new" ] || fail "killed before $1 $2: ZQ.EXE is neither old nor new"
  else
    fail "killed before $1 $2: no ZQ.EXE"
  fi
  rm -rf "$c"
}
kills=0
for syscall in renameat renameat2 unlinkat clone clone3 vfork; do
  count=$(calls update "$syscall" "$syscall")
  n=1
  while [ "$n" -le "${count:-0}" ]; do
    in_background killed_before "$syscall" "$n"
    kills=$((kills + 1))
    n=$((n + 1))
  done
done
wait
[ "$kills" -gt 20 ] || fail "only $kills places to kill the update were found"

echo "kill_test: signals at $writes writes and SIGKILL at $kills places of the update tried"
[ ! -s "$work/failures" ] || { cat "$work/failures"; exit 1; }

#!/usr/bin/env bash
# A student's own exercise on an installed kit, as an account with no write
# access to the kit and with the build and source trees out of sight: kit
# new from one of the kit's exercises, an edit, a headless run, a second
# exercise that does not compile, the window module found from the
# exercise's library; and a teacher's own builds of it, with CMake's
# find_package(kitpc) and with pkg-config. Needs root (a private mount
# namespace, another account); skipped, exit 77, without.
#   own_exercise_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$(id -u)" != 0 ] || ! unshare --mount true 2>/dev/null || ! command -v setpriv >/dev/null; then
  echo "own_exercise_test: needs root, a private mount namespace and setpriv: skipped"
  exit 77
fi
cmake --install "$build_dir" --prefix "$work/kit" >/dev/null
chmod 755 "$work"
mkdir -p "$work/student"
chown 65534:65534 "$work/student"
touch "$work/installed"

# What the student (and then the teacher, on the same account) does.
cat >"$work/student.sh" <<'EOF'
set -euo pipefail
work=$1
kit=$work/kit/bin/kit
fail() {
  echo "own_exercise_test: $*" >&2
  exit 1
}
export HOME=$work/student XDG_CACHE_HOME=$work/student/cache XDG_CONFIG_HOME=$work/student/config
export XDG_DATA_HOME=$work/student/data XDG_RUNTIME_DIR=$work/student/runtime KIT_LAB_SETTINGS=$work/lab.conf
unset DISPLAY WAYLAND_DISPLAY
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$HOME"

"$kit" new myled --from ledswitch >/dev/null
grep -q '^// started from the kit.s exercise ledswitch$' kit-exercises/myled.cpp || fail "the copy does not say where it came from"
sed -i 's/PROGRAM CONTROL LED/MY  RUNNING  LIGHT/' kit-exercises/myled.cpp
printf '0 sw 0 down\n100 sw 0 up\n+3s key q\n' >script
"$kit" --display headless --script script --log myled.log --screen myled.screen myled 2>errors ||
  fail "kit myled: exit code $?: $(cat errors)"
grep -q " out 0378 0002" myled.log || fail "the light did not run"
grep -q "MY  RUNNING  LIGHT" myled.screen || fail "the edit is not on the screen"
[ -x cache/kit/exercises/myled ] || fail "no program in the cache"

"$kit" new broken >/dev/null
sed -i 's/clrscr();/clrscr()/' kit-exercises/broken.cpp
code=0
"$kit" --display headless --script script broken 2>errors || code=$?
[ "$code" = 2 ] || fail "kit broken: exit code $code"
grep -q "^broken.cpp:.*error" errors || fail "kit broken: no compiler message: $(cat errors)"
"$kit" list | grep -q "^  myled " || fail "kit list lost myled"
"$kit" --display headless --script script myled 2>errors || fail "kit myled after broken: $(cat errors)"

# The window module is found from the exercise's library, wherever the
# exercise was built: here the window fails only for want of a desktop.
code=0
DISPLAY=:77 "$kit" --display window --until 1s myled 2>errors || code=$?
[ "$code" = 2 ] || fail "kit --display window myled with no X server: exit code $code"
if grep -q "unavailable\|kit_window.so" errors; then fail "the exercise did not find the window module: $(cat errors)"; fi

# A teacher's own CMake project, and a Makefile's pkg-config line.
mkdir -p teacher
cp kit-exercises/myled.cpp teacher/
cat >teacher/CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(lesson CXX)
find_package(kitpc 1 REQUIRED)
add_executable(myled myled.cpp)
target_link_libraries(myled PRIVATE kitpc::kitpc)
CMAKE
cmake -S teacher -B teacher/build -DCMAKE_PREFIX_PATH="$work/kit" >teacher/cmake.out 2>&1 ||
  fail "find_package(kitpc): $(cat teacher/cmake.out)"
cmake --build teacher/build >>teacher/cmake.out 2>&1 || fail "the teacher's CMake build: $(cat teacher/cmake.out)"
export PKG_CONFIG_PATH=$work/kit/lib/pkgconfig
read -r -a flags <<<"$(pkg-config --cflags --libs kitpc)"
c++ -o teacher/myled-pc teacher/myled.cpp "${flags[@]}" || fail "the pkg-config build"
for program in teacher/build/myled teacher/myled-pc; do
  code=0
  "$program" </dev/null 2>errors || code=$?
  [ "$code" = 124 ] || fail "$program: exit code $code: $(cat errors)"
done
EOF

# Another account runs the build tree's ./kit as it is, never building it.
if [ "$build_dir" = "$source_dir/build" ]; then
  setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work/student" XDG_CACHE_HOME="$work/student/cache" \
    "$source_dir/kit" list >"$work/tree-list" 2>&1 || { echo "own_exercise_test: ./kit list as another account: $(cat "$work/tree-list")" >&2; exit 1; }
  grep -q "^  ledswitch " "$work/tree-list" || { echo "own_exercise_test: ./kit list as another account lists no ledswitch" >&2; exit 1; }
fi

unshare --mount bash -euo pipefail -c '
  mount -t tmpfs none "$1"
  [ "$2" = "$1" ] || [ "${2#$1/}" != "$2" ] || mount -t tmpfs none "$2"
  setpriv --reuid=65534 --regid=65534 --clear-groups bash "$3/student.sh" "$3"
' hidden "$source_dir" "$build_dir" "$work" || exit 1

if changed=$(find "$work/kit" -newer "$work/installed" | grep .); then
  echo "own_exercise_test: the student changed the kit: $changed" >&2
  exit 1
fi
echo "own_exercise_test: a student's exercise builds and runs on the installed kit, and a teacher's own builds do too"

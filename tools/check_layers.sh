#!/usr/bin/env bash
# Fails when a folder of the virtual PC includes a header from a folder of
# its own layer or one above it, or links a library of one (in its
# CMakeLists.txt); when a program includes or links anything of the virtual
# PC but its public operations (platform/api/include, kitpc); and when the
# virtual PC or a program reaches into demo/ or tools/, or they into the
# tests. Takes the source tree's top folder; docs/architecture.md explains
# the layers.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The folders under platform/, lowest layer first. A folder may include its
# own headers and those of the layers below it.
layers=(
  "base"
  "clock keyboard speaker log trace screen dos"
  "graphics ports"
  "catalogue mouse"
  "bios display"
  "display/pixels"
  "display/headless display/terminal display/web display/window machine"
  "window_module"
  "run"
  "api kit"
)
declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

# The deepest folder of the table that holds the path (relative to platform/).
folder_of() {
  local dir=$1
  while [ "$dir" != . ] && [ -n "$dir" ]; do
    if [ -n "${rank[$dir]+set}" ]; then
      echo "$dir"
      return
    fi
    dir=$(dirname "$dir")
  done
}

# The folder of an included header: the public ones are the api's.
header_folder() {
  if [ -e "platform/api/include/$1" ]; then echo api; else folder_of "$(dirname "$1")"; fi
}

faults=0
fault() {
  echo "$1" >&2
  faults=$((faults + 1))
}

while IFS= read -r file; do
  own=$(folder_of "$(dirname "${file#platform/}")")
  if [ -z "$own" ]; then
    fault "$file: its folder is in no layer (tools/check_layers.sh lists them)"
    continue
  fi
  while IFS= read -r header; do
    [ -e "$(dirname "$file")/$header" ] && [ "${header#*/}" = "$header" ] && continue  # beside it
    if [ -e "demo/$header" ] || [ -e "tools/$header" ]; then
      fault "$file: includes $header, from demo/ or tools/, which the virtual PC never uses"
      continue
    fi
    target=$(header_folder "$header")
    [ -z "$target" ] && continue  # not the virtual PC's
    [ "$target" = "$own" ] && continue
    if [ "${rank[$target]}" -ge "${rank[$own]}" ]; then
      fault "$file: includes $header, from $target, which is not below $own"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find platform -name '*.h' -o -name '*.cpp' | sort)

# The programs see the public operations, the board's and the toolkit's
# headers, and the installer and the customiser their own folder's; the
# catalogue source beside them, the catalogue's (and, for a demo machine,
# the kit data directory and the fixture makers of demo/).
while IFS= read -r file; do
  program_dir=${file%%/*}
  while IFS= read -r header; do
    [ -e "platform/api/include/$header" ] || [ -e "board/$header" ] || [ -e "panels/$header" ] && continue
    case $program_dir in install|zqinst) [ -e "$program_dir/$header" ] && continue ;; esac
    if [ "$(basename "$file")" = catalogue.cpp ]; then
      [ "$header" = catalogue/catalogue.h ] || [ "$header" = base/data_directory.h ] || [ -e "demo/$header" ] && continue
    fi
    fault "$file: includes $header, which is not one of the programs' headers"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find board trainer panels lift install zqinst -name '*.h' -o -name '*.cpp' 2>/dev/null | sort)

# The demo machines and the build's tools stand on the virtual PC and the
# programs' folders, never on the tests or benchmarks.
while IFS= read -r file; do
  while IFS= read -r header; do
    [ -e "$(dirname "$file")/$header" ] && continue
    case $header in */*) [ -e "platform/$header" ] && continue ;; esac
    for folder in platform/api/include demo board panels install zqinst; do
      [ -e "$folder/$header" ] && continue 2
    done
    fault "$file: includes $header, which is neither the virtual PC's nor a program folder's"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find demo tools -name '*.h' -o -name '*.cpp' 2>/dev/null | sort)

# The link lines, as the includes: each library of the virtual PC is its
# folder's (add_library in the folder's CMakeLists.txt), and links only
# those of the layers below; a program folder links kitpc alone of them.
declare -A library_folder
while IFS= read -r cmakelists; do
  dir=$(dirname "${cmakelists#platform/}")
  own=$(folder_of "$dir")
  [ -z "$own" ] && continue
  for library in $(sed -n 's/^[[:space:]]*add_library(\([A-Za-z0-9_]*\).*/\1/p' "$cmakelists"); do
    library_folder[$library]=$own
  done
done < <(find platform -name CMakeLists.txt | sort)
# The libraries each target_link_libraries line of FILE names: "TARGET LIB...".
link_lines() {
  tr '\n' ' ' <"$1" | grep -o 'target_link_libraries([^)]*)' |
    sed -e 's/^target_link_libraries(//' -e 's/)$//' -e 's/\$<[^ ]*//g' \
        -e 's/\b\(PUBLIC\|PRIVATE\|INTERFACE\)\b//g' || true
}
while IFS= read -r cmakelists; do
  while read -r target libraries; do
    [ -z "${target:-}" ] && continue
    own=${library_folder[$target]:-}
    for library in $libraries; do
      folder=${library_folder[$library]:-}
      [ -z "$folder" ] && continue  # not the virtual PC's
      case ${cmakelists%%/*} in
        platform)
          [ -z "$own" ] || [ "$folder" = "$own" ] && continue
          [ "${rank[$folder]}" -ge "${rank[$own]}" ] && fault "$cmakelists: $target links $library, from $folder, which is not below $own" ;;
        *)
          [ "$library" = kitpc ] || fault "$cmakelists: $target links $library, which is not the programs' library kitpc" ;;
      esac
    done
  done < <(link_lines "$cmakelists")
done < <(find platform board trainer panels lift install zqinst -name CMakeLists.txt 2>/dev/null | sort)

if [ "$faults" -gt 0 ]; then
  echo "check_layers: $faults fault(s) against the layers" >&2
  exit 1
fi

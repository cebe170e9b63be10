#!/usr/bin/env bash
# No source of src/ includes a header of a library that its own library does not depend on.
# The libraries link in one direction, so a call the wrong way fails to link; a header used
# only for its types, constants or inline code links anyway, and this check is what catches
# it. What depends on what is taken from the build's own link graph (library_graph.txt, which
# cmake/library_graph.cmake writes at configure time from the folders' target_link_libraries).
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
ci_install "${ci_build_packages[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S . -B "$work/build" -DTESMOR_TESTS=OFF -DTESMOR_BENCH=OFF -DTESMOR_PYTHON=OFF \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
graph=$work/build/library_graph.txt

# A file belongs to the library of the longest folder of the graph that holds it.
declare -A depends_on folder_library
while read -r library folder dependencies; do
  folder_library[$folder]=$library
  depends_on[$library]=$dependencies
done <"$graph"
library_of() {
  local folder=$1
  while [ "$folder" != . ]; do
    folder=$(dirname "$folder")
    if [ -n "${folder_library[$folder]:-}" ]; then
      echo "${folder_library[$folder]}"
      return
    fi
  done
  echo unknown
}

failures=0
files=0
while IFS= read -r file; do
  files=$((files + 1))
  path=${file#src/}
  library=$(library_of "$path")
  if [ "$library" = unknown ]; then
    echo "$file: in no library (its folder declares none with tesmor_library)"
    failures=$((failures + 1))
    continue
  fi
  while IFS=: read -r line header; do
    target=$(library_of "$header")
    case " $library ${depends_on[$library]} " in
      *" $target "*) ;;
      *)
        echo "$file:$line: the $library library includes \"$header\" of the $target library"
        failures=$((failures + 1))
        ;;
    esac
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find src -name '*.cpp' -o -name '*.hpp' | sort)

if [ "$failures" != 0 ]; then
  echo "includes: $failures against the direction of the libraries" >&2
  exit 1
fi
echo "includes: $files files of ${#depends_on[@]} libraries, none against their direction"

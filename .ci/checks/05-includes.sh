#!/usr/bin/env bash
# No source of src/ includes a header of a floor above its own. The libraries link in one
# direction, so a call that reaches up fails to link; a header used only for its types,
# constants or inline code links anyway, and this check is what catches it.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The direction of the house, in one place. A file belongs to the first floor whose pattern
# its path under src/ matches; the patterns of the record come before the rest of front/.
floor_of() {
  case $1 in
    front/decoder_state.* | front/kept_buffer.* | front/large_memory_* | front/console* | \
      front/stream_output* | front/system_errors* | front/wide_names*) echo record ;;
    raw/input/*) echo input ;;
    load/*) echo load ;;
    raw/*) echo raw ;;
    write/*) echo write ;;
    front/* | main.cpp | main_*.cpp) echo front ;;
    *) echo unknown ;;
  esac
}
# What each floor may include besides its own headers: the floors it stands on.
declare -A stands_on=(
  [record]=""
  [input]="record"
  [load]="record input"
  [raw]="record input load"
  [write]="record"
  [front]="record input load raw write"
)

failures=0
files=0
while IFS= read -r file; do
  files=$((files + 1))
  path=${file#src/}
  floor=$(floor_of "$path")
  if [ "$floor" = unknown ]; then
    echo "$file: in no floor (add it to the table in $0)"
    failures=$((failures + 1))
    continue
  fi
  while IFS=: read -r line header; do
    target=$(floor_of "$header")
    case " $floor ${stands_on[$floor]} " in
      *" $target "*) ;;
      *)
        echo "$file:$line: the $floor floor includes \"$header\" of the $target floor"
        failures=$((failures + 1))
        ;;
    esac
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find src -name '*.cpp' -o -name '*.hpp' | sort)

if [ "$failures" != 0 ]; then
  echo "includes: $failures reaching up or out of the floors" >&2
  exit 1
fi
echo "includes: $files files, none reaching up"

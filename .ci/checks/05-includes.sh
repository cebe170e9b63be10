#!/usr/bin/env bash
# No source of src/ includes a header of a library that its own library does not depend on.
# The libraries link in one direction, so a call the wrong way fails to link; a header used
# only for its types, constants or inline code links anyway, and this check is what catches
# it.
set -euo pipefail
cd "$(dirname "$0")/../.."

# The direction of the libraries, in one place. A file belongs to the library of its folder
# under src/.
library_of() {
  case $1 in
    front/base/*) echo base ;;
    raw/input/*) echo input ;;
    load/*) echo load ;;
    raw/*) echo raw ;;
    write/*) echo write ;;
    front/*) echo front ;;
    lib/*) echo lib ;;
    *) echo unknown ;;
  esac
}
# What each library may include besides its own headers: the libraries it depends on.
declare -A depends_on=(
  [base]=""
  [input]="base"
  [load]="base input"
  [raw]="base input load"
  [write]="base"
  [front]="base input load raw write"
  [lib]="base input load raw write front"
)

failures=0
files=0
while IFS= read -r file; do
  files=$((files + 1))
  path=${file#src/}
  library=$(library_of "$path")
  if [ "$library" = unknown ]; then
    echo "$file: in no library (add its folder to the table in $0)"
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
echo "includes: $files files, none against the direction of the libraries"

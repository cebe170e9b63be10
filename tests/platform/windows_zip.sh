#!/usr/bin/env bash
# The Windows zip as its user gets it: its name and contents, the program's sections, version
# resource and manifest, the documents, and the program run from inside the unpacked folder
# through cmd under wine, as a user runs it, with every output compared byte for byte with
# the Linux program's.
#   windows_zip.sh ZIP REFERENCE WORK WRITERS INPUT... -- LAUNCHER...
#   ZIP        the zip that the windows-package workflow preset wrote
#   REFERENCE  the Linux program
#   WORK       an empty folder for the unpacked zip and the reference's outputs
#   WRITERS    the writers.tsv of make_platform_cases: every writer's extension and the
#              words that choose it
#   INPUT      camera files to put beside the demonstration file (at least two)
#   LAUNCHER   the command that runs a Windows program (wine with its prefix)
# Run from the source tree. Fails at the first difference, saying what it was.
set -euo pipefail
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
zip=$(absolute "$1") reference=$(absolute "$2") work=$(absolute "$3") writers=$(absolute "$4")
shift 4
inputs=()
while [ "$1" != -- ]; do
  inputs+=("$1")
  shift
done
shift
launcher=("$@")
fail() {
  echo "   the zip: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(tesmor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tesmor-$version-windows-x86_64
[ "$(basename "$zip")" = "$name.zip" ] || fail "named $(basename "$zip"), not $name.zip"
listed=$(cmake -E tar tf "$zip" | sort | paste -sd' ')
expected="$name/LICENSE.txt $name/MANUAL.txt $name/README.txt $name/demo.raf $name/tesmor.exe"
[ "$listed" = "$expected" ] || fail "holds $listed, not $expected"
(cd "$work" && cmake -E tar xf "$zip")
folder=$work/$name

# A program for users: no debugging sections, a resource section.
sections=$(x86_64-w64-mingw32-objdump -h "$folder/tesmor.exe" | awk '$2 ~ /^\./ {print $2}')
if grep -q '^\.debug' <<<"$sections"; then fail "tesmor.exe is not stripped"; fi
grep -qx '\.rsrc' <<<"$sections" || fail "tesmor.exe has no resources"
# windres reads the resources back as a resource script.
x86_64-w64-mingw32-windres -i "$folder/tesmor.exe" -O rc >"$work/resources.rc"
numbers=$(tr . , <<<"$version"),0
copyright=$(grep -m 1 '^Copyright ' LICENSE)
for line in "FILEVERSION ${numbers//,/, }" "PRODUCTVERSION ${numbers//,/, }" \
  "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
  "VALUE \"LegalCopyright\", \"$copyright\"" "VALUE \"OriginalFilename\", \"tesmor.exe\"" \
  'longPathAware xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">true' \
  'activeCodePage xmlns=""http://schemas.microsoft.com/SMI/2019/WindowsSettings"">UTF-8' \
  'supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""' \
  'requestedExecutionLevel level=""asInvoker""'; do
  grep -qF -- "$line" "$work/resources.rc" || fail "the resources lack: $line"
done

# The documents: Windows line ends throughout, the same text as in the source tree.
for pair in README.md:README.txt LICENSE:LICENSE.txt; do
  source=${pair%%:*} text=$folder/${pair#*:}
  [ "$(grep -c $'[^\r]$\\|^$' "$text" || true)" = 0 ] || fail "${pair#*:} has lines without \\r"
  sed '1s/^\xEF\xBB\xBF//' "$text" | tr -d '\r' | cmp -s - "$source" || fail "${pair#*:} is not $source"
done
if grep -q $'[\b\x1b]' "$folder/MANUAL.txt"; then fail "MANUAL.txt holds control characters"; fi
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
  grep -qx "$heading"$'\r' "$folder/MANUAL.txt" || fail "MANUAL.txt has no $heading section"
done
cmp -s "$folder/demo.raf" data/demo.raf || fail "demo.raf is not data/demo.raf"

# From cmd in the folder, as the README shows it, and the Linux program in a copy of it.
linux=$work/linux
mkdir "$linux"
cp "${inputs[@]}" "$folder/"
cp "$folder"/*.raf "$linux/"
# A run that the emulator itself crashed (see compare.sh) is made once more.
on_windows() {
  local _
  for _ in 1 2; do
    rm -f "$work/status"
    (cd "$folder" && "${launcher[@]}" cmd /c "$1" </dev/null >"$work/out" 2>"$work/err") ||
      echo "$?" >"$work/status"
    grep -q '^Inconsistency detected by ld.so' "$work/err" || break
  done
}
on_linux() { (cd "$linux" && "$reference" "$@" </dev/null >"$work/linux-out" 2>"$work/linux-err") || echo "$?" >"$work/linux-status"; }
same() {
  [ "$(cat "$work/status" 2>/dev/null || echo 0)" = "$(cat "$work/linux-status" 2>/dev/null || echo 0)" ] ||
    fail "$1: status $(cat "$work/status" 2>/dev/null || echo 0), on Linux $(cat "$work/linux-status" 2>/dev/null || echo 0)"
  tr -d '\r' <"$work/err" | cmp -s - "$work/linux-err" || fail "$1: says $(head -c 200 "$work/err")"
  rm -f "$work/status" "$work/linux-status"
}
mapfile -t names < <(cd "$linux" && printf '%s\n' *.raf | LC_ALL=C sort)
[ "${#names[@]}" -ge 3 ] || fail "fewer than three files to identify"
on_windows "tesmor -i *.raf"
on_linux -i "${names[@]}"
same "tesmor -i *.raf"
on_windows "tesmor *.raf"
on_linux "${names[@]}"
same "tesmor *.raf"
written=$(cd "$linux" && printf '%s\n' *.pgm)
[ "$(cd "$folder" && printf '%s\n' *.pgm)" = "$written" ] || fail "tesmor *.raf wrote other files"
for output in $written; do
  cmp -s "$folder/$output" "$linux/$output" || fail "tesmor *.raf: $output differs"
done
while IFS=$'\t' read -r -a row; do
  ext=${row[0]}
  words=("${row[@]:1}")
  on_windows "tesmor -v ${words[*]} demo.raf"
  on_linux -v "${words[@]}" demo.raf
  same "tesmor -v ${words[*]} demo.raf"
  cmp -s "$folder/demo$ext" "$linux/demo$ext" || fail "tesmor ${words[*]} demo.raf: demo$ext differs"
done <"$writers"
# Into a folder of their own, as from a read-only card, named with cmd's separator.
mkdir "$folder/images" "$linux/images"
on_windows "tesmor -T -o images\\ *.raf"
on_linux -T -o images "${names[@]}"
same "tesmor -T -o images\\ *.raf"
written=$(cd "$linux/images" && printf '%s\n' *.tif)
[ "$(cd "$folder/images" && printf '%s\n' *.tif)" = "$written" ] || fail "tesmor -T -o images\\ *.raf wrote other files"
for output in $written; do
  cmp -s "$folder/images/$output" "$linux/images/$output" || fail "tesmor -T -o images\\ *.raf: $output differs"
done
# cmd's redirection takes the bytes unchanged.
on_windows "tesmor -c demo.raf > demo-c.pgm"
on_linux -c demo.raf
same "tesmor -c demo.raf > demo-c.pgm"
cmp -s "$folder/demo-c.pgm" "$work/linux-out" || fail "tesmor -c demo.raf > demo-c.pgm differs"

# cmd users ask for help with "/?", which is a file name here: the README tells them.
grep -qF 'tesmor --help' "$folder/README.txt" || fail "README.txt does not name tesmor --help"
# --version prints the version from the same project(VERSION) as the resource.
on_windows "tesmor --version"
[ "$(tr -d '\r' <"$work/out")" = "tesmor $version" ] || fail "--version says $(cat "$work/out")"
echo "   the zip: $name.zip holds the folder, the program ($(stat -c %s "$folder/tesmor.exe") bytes, version $version) runs from it"

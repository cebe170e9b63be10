#!/usr/bin/env bash
# The Windows zip as its user gets it: its name and contents, the program's sections, version
# resource and manifest, the documents, and the program run from inside the unpacked folder
# through cmd under wine, as a user runs it, with every output compared byte for byte with
# the Linux program's; "/?", Explorer's order of wildcard matches, a folder quoted with a '\'
# before its closing quote, the wait of a console of its own and the help of a double click;
# and a second build of the commit, which must give the same zip.
#   windows_zip.sh ZIP REFERENCE WORK WRITERS INPUT... -- LAUNCHER...
#   ZIP        the zip that the windows-package workflow preset wrote
#   REFERENCE  the Linux program
#   WORK       an empty folder for the unpacked zip and the reference's outputs
#   WRITERS    the writers.tsv of make_platform_cases: every writer's extension and the
#              words that choose it
#   INPUT      camera files to put beside the demonstration file (at least two)
#   LAUNCHER   the command that runs a Windows program (wine with its prefix)
# Run from the source tree, a git checkout. Fails at the first difference, saying what it was.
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
for text in README.txt LICENSE.txt MANUAL.txt; do
  [ "$(grep -c $'[^\r]$\\|^$' "$folder/$text" || true)" = 0 ] || fail "$text has lines without \\r"
done
sed '1s/^\xEF\xBB\xBF//' "$folder/LICENSE.txt" | tr -d '\r' | cmp -s - LICENSE || fail "LICENSE.txt is not LICENSE"
sed "s/@PROJECT_VERSION@/$version/g" packaging/windows/README.txt >"$work/README.expected"
sed '1s/^\xEF\xBB\xBF//' "$folder/README.txt" | tr -d '\r' | cmp -s - "$work/README.expected" ||
  fail "README.txt is not packaging/windows/README.txt"
# README.txt is for Windows users: plain text that Notepad shows as it is, commands for cmd
# and PowerShell, and no mention of a file that the folder lacks.
[ "$(tr -d '\r' <"$folder/README.txt" | awk 'length > 80' | wc -l)" = 0 ] ||
  fail "README.txt has lines longer than 80 columns"
for pattern in '```' '\]\(' '^#' 'sudo ' 'apt-get' '\| *grep' 'pnmtopng' 'xargs' '\$\(nproc\)' \
  'docs/' '\.md\b' 'man tesmor'; do
  if grep -qE -- "$pattern" "$folder/README.txt"; then fail "README.txt holds $pattern"; fi
done
for named in $(grep -oE '\b[A-Z]+[.]txt\b|\b[a-z]+[.](exe|raf)\b' "$folder/README.txt" | sort -u); do
  [ -e "$folder/$named" ] || fail "README.txt names $named, which the zip lacks"
done
for line in 'type  cmd  and press Enter' '.\tesmor' 'drop one or more raw files onto tesmor.exe' \
  'Press Enter to close this window.' 'tesmor -T *.RAF' 'tesmor -i *.RAF 2> list.txt' \
  'for %f in (*.raf) do (tesmor -T "%f" || echo %f failed)' 'tesmor -T -o ' 'tesmor -j 0' 'Photos' 'PowerShell 5.1' \
  '--help' 'tesmor /?' 'Windows 7' 'MANUAL.txt' 'LICENSE.txt'; do
  grep -qF -- "$line" "$folder/README.txt" || fail "README.txt does not say: $line"
done
# MANUAL.txt as man shows the page: no overstriking, its sections, the camera table laid out
# in columns, no word broken at a line's end, and every Linux-only example said to be one.
tr -d '\r' <"$folder/MANUAL.txt" >"$work/MANUAL.lf"
if grep -q $'[\b\x1b]' "$work/MANUAL.lf"; then fail "MANUAL.txt holds control characters"; fi
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
  grep -qx "$heading" "$work/MANUAL.lf" || fail "MANUAL.txt has no $heading section"
done
grep -qE '^ +FinePix S5000 +1472 x 1078$' "$work/MANUAL.lf" || fail "MANUAL.txt has no table of cameras"
if grep -qE '[[:alpha:]]-$' "$work/MANUAL.lf"; then
  fail "MANUAL.txt breaks words: $(grep -E '[[:alpha:]]-$' "$work/MANUAL.lf" | head -n 1)"
fi
# In EXAMPLES a command is indented further than the paragraph that introduces it. One that
# only a POSIX shell or system runs (a Linux tool, the home folder as ~, mkdir -p, a mount
# point, $(...), single quotes) says so in its paragraph; in cmd it would do something else.
awk '/^[A-Z]/ {examples = ($0 == "EXAMPLES"); next}
     !examples {next}
     /^$/ {blank = 1; next}
     substr($0, 1, 14) ~ /^ *$/ {
       posix = /pnmtopng|xargs|nproc|~\/|mkdir -p|\/(media|mnt|home|tmp|dev)\/|\$\(|\$HOME|\047|(^|[ ;&|])(rm|find|ls|cp|mv|cat) /
       if (posix && paragraph !~ /Linux/) {print; bad = 1}; next}
     {if (blank) paragraph = ""; paragraph = paragraph $0; blank = 0}
     END {exit bad}' "$work/MANUAL.lf" >"$work/unmarked" ||
  fail "MANUAL.txt has an example for Linux alone that does not say so: $(head -n 1 "$work/unmarked")"
cmp -s "$folder/demo.raf" data/demo.raf || fail "demo.raf is not data/demo.raf"

# From cmd in the folder, as the README shows it, and the Linux program in a copy of it.
linux=$work/linux
mkdir "$linux"
cp "${inputs[@]}" "$folder/"
cp "$folder"/*.raf "$linux/"
# A run that the emulator itself broke is made once more: one that it crashed (see compare.sh),
# or one where wine's cmd, on a busy machine, could not start the program that stands in the
# folder ("Can't recognize '...' as an internal or external command").
on_windows() {
  local _
  for _ in 1 2; do
    rm -f "$work/status"
    (cd "$folder" && "${launcher[@]}" cmd /c "$1" </dev/null >"$work/out" 2>"$work/err") ||
      echo "$?" >"$work/status"
    grep -q -e '^Inconsistency detected by ld.so' -e "^Can't recognize 'tesmor" "$work/err" || break
  done
}
on_linux() { (cd "$linux" && "$reference" "$@" </dev/null >"$work/linux-out" 2>"$work/linux-err") || echo "$?" >"$work/linux-status"; }
same() {
  [ "$(cat "$work/status" 2>/dev/null || echo 0)" = "$(cat "$work/linux-status" 2>/dev/null || echo 0)" ] ||
    fail "$1: status $(cat "$work/status" 2>/dev/null || echo 0), on Linux $(cat "$work/linux-status" 2>/dev/null || echo 0)"
  tr -d '\r' <"$work/err" | cmp -s - "$work/linux-err" || fail "$1: says $(head -c 200 "$work/err")"
  rm -f "$work/status" "$work/linux-status"
}
# The program takes the matches in Explorer's order; for these names, which hold no digits
# where they differ, that is the order of their letters with case ignored.
mapfile -t names < <(cd "$linux" && printf '%s\n' *.raf | LC_ALL=C sort -f)
[ "${#names[@]}" -ge 3 ] || fail "fewer than three files to identify"
on_windows "tesmor -i *.raf"
on_linux -i "${names[@]}"
cp "$work/linux-err" "$work/linux-err-i"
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

# The README's ways with cmd: -i's answers kept with 2>, a loop that tells each file's status.
on_windows "tesmor -i *.raf 2> list.txt"
tr -d '\r' <"$folder/list.txt" | cmp -s - "$work/linux-err-i" || fail "tesmor -i *.raf 2> list.txt wrote another list.txt"
# The loop as a batch file, where cmd reads it as typed (a command line handed to wine's cmd
# from here would carry its quotes escaped), and with "if errorlevel 1" for the README's "||",
# which wine's cmd runs whatever the status.
printf '@echo off\r\nfor %%%%f in (*.raf) do (tesmor -i "%%%%f" & if errorlevel 1 echo %%%%f failed)\r\n' >"$folder/each.bat"
on_windows each.bat
rm "$folder/each.bat"
failed=$(tr -d '\r' <"$work/out" | sed -n 's/^\(.*\) failed$/\1/p' | paste -sd' ')
[ "$failed" = "s9000.raf" ] || fail "the README's for loop says that these failed: $failed"

# A folder typed with a '\' before its closing quote, as a batch file holds it: cmd's rules
# make the quote a part of the argument, which takes in the file name, and the program says
# so.
printf '@tesmor -T -o "images\\" demo.raf\r\n' >"$folder/quote.bat"
on_windows quote.bat
rm "$folder/quote.bat"
quoted="images\" demo.raf: a folder name cannot hold '\"'; leave out the '\\' before the closing quote"
if [ "$(cat "$work/status" 2>/dev/null || echo 0)" != 1 ] || [ "$(tr -d '\r' <"$work/err")" != "$quoted" ]; then
  fail "tesmor -T -o \"images\\\" demo.raf says $(head -c 200 "$work/err"), status $(cat "$work/status" 2>/dev/null || echo 0)"
fi
rm -f "$work/status"

# cmd users ask for help with "/?", which answers as --help does.
on_windows "tesmor --help"
cp "$work/out" "$work/help"
on_windows "tesmor /?"
if [ -e "$work/status" ] || [ ! -s "$work/out" ] || ! cmp -s "$work/out" "$work/help" || [ -s "$work/err" ]; then
  fail "tesmor /? says $(head -c 200 "$work/out" "$work/err"), status $(cat "$work/status" 2>/dev/null || echo 0)"
fi

# Wildcard matches come in Explorer's order: case ignored, digit runs compared as numbers.
mkdir "$folder/order"
for file in C.raf a.RAF x10.raf B.raf x9.raf; do cp data/demo.raf "$folder/order/$file"; done
on_windows "tesmor -i order\*.raf"
order=$(tr -d '\r' <"$work/err" | sed 's/ is a .*//' | paste -sd' ')
expected='order\a.RAF order\B.raf order\C.raf order\x9.raf order\x10.raf'
[ "$order" = "$expected" ] || fail "tesmor -i order\\*.raf takes $order, not $expected"
rm -r "$folder/order"

# From Explorer (a double click, files dropped on it) the program has a console of its own,
# which closes with it: there it asks for Enter and waits. wine started straight on a
# terminal gives it such a console; through cmd on the same terminal the console is shared
# and nothing waits (nor anywhere above, where standard input is not a console).
on_console() {
  (cd "$folder" && timeout 300 script -qec "$(printf '%q ' "${launcher[@]}") $1" /dev/null)
}
# Runs $1 on a console of its own, which must ask for Enter and wait for it; gives the console's
# text in $work/console and the status after Enter in waited.
waits_for_enter() {
  rm -f "$work/keys"
  mkfifo "$work/keys"
  on_console "$1" <"$work/keys" >"$work/console" 2>&1 &
  local waiting=$!
  exec 3>"$work/keys"
  for _ in $(seq 600); do
    if grep -q 'Press Enter to close this window\.' "$work/console" || ! kill -0 "$waiting" 2>/dev/null; then break; fi
    sleep 0.1
  done
  grep -q 'Press Enter to close this window\.' "$work/console" ||
    fail "on a console of its own, $1 says $(tr -d '\r\033' <"$work/console" | head -c 200)"
  sleep 1
  kill -0 "$waiting" 2>/dev/null || fail "on a console of its own, $1 closes without waiting for Enter"
  printf '\r' >&3
  waited=0
  wait "$waiting" || waited=$?
  exec 3>&-
  rm -f "$work/keys"
}
waits_for_enter "tesmor.exe -i demo.raf"
grep -q 'demo.raf is a FUJIFILM FinePix S3Pro image\.' "$work/console" ||
  fail "on a console of its own, tesmor -i demo.raf says $(tr -d '\r\033' <"$work/console" | head -c 200)"
[ "$waited" = 0 ] || fail "on a console of its own, tesmor -i demo.raf ends with status $waited after Enter"
on_console "cmd /c tesmor -i demo.raf" </dev/null >"$work/console" 2>&1 || fail "tesmor from cmd on a terminal failed"
if grep -q 'Press Enter' "$work/console"; then fail "tesmor waits for Enter when started from cmd"; fi
# A double click gives no arguments: every option, the program named as the user knows it
# (not by the whole path of the exe, which wraps in the window), and how to give it files.
# From cmd the same start gives the short usage, and nothing waits.
waits_for_enter "tesmor.exe"
for line in 'Usage:  tesmor [options] file1 file2 ...' '-T        Write TIFF instead of PGM' \
  '--help    Print this text' 'Drop raw files onto tesmor.exe to convert them, or run tesmor from cmd.'; do
  grep -qF -- "$line" "$work/console" ||
    fail "a double click on tesmor.exe does not show: $line ($(tr -d '\r\033' <"$work/console" | head -c 200))"
done
[ "$waited" = 1 ] || fail "a double click on tesmor.exe ends with status $waited after Enter"
on_console "cmd /c tesmor" </dev/null >"$work/console" 2>&1 || true
if ! grep -qF 'Usage:  tesmor [options]' "$work/console" || grep -qF -e '-T        Write TIFF' -e 'Drop raw' -e 'Press Enter' "$work/console"; then
  fail "tesmor without arguments from cmd on a terminal says $(tr -d '\r\033' <"$work/console" | head -c 300)"
fi

# --version prints the version from the same project(VERSION) as the resource.
on_windows "tesmor --version"
[ "$(tr -d '\r' <"$work/out")" = "tesmor $version" ] || fail "--version says $(cat "$work/out")"
# Another build of the same commit, from a copy of the source in another folder, later and
# in another time zone, gives the same zip: its times are the commit's, and nothing of the
# build (its folder, its time) is in the program or the zip.
again=$work/again
mkdir -p "$again"
git ls-files -z -co --exclude-standard |
  while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
  tar --null -T - -cf - | tar -xf - -C "$again"
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
(cd "$again" && SOURCE_DATE_EPOCH=$epoch TZ=Pacific/Auckland CI=true \
  cmake --workflow --preset windows-package --fresh >"$work/again.log" 2>&1) ||
  fail "the second build failed ($work/again.log)"
cmp -s "$zip" "$again/build-windows-package/$name.zip" || fail "a second build of the commit gives another zip"

echo "   the zip: $name.zip holds the folder, the program ($(stat -c %s "$folder/tesmor.exe") bytes, version $version) runs from it; a second build gives the same bytes"

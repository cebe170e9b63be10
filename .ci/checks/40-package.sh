#!/usr/bin/env bash
# Builds the Debian package from a clean build, installs it with dpkg, runs the installed
# program on the demonstration file and shows its manual page with man -l; then removes the
# package again. Also checks that cmake --install lays out the same two files. The main build
# ($TESMOR_BUILD_DIR, build/ by default) gives the reference output.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "$(id -u)" != 0 ]; then
  echo "installing a package needs root; skipped"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# dpkg-shlibdeps (dpkg-dev) finds the library dependencies; man-db brings man and groff.
apt-get install -y -qq --no-install-recommends dpkg-dev man-db >/dev/null

work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then dpkg -r tesmor >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- package build"
# The settings of the package preset: a Debian package links the system's libraries
# dynamically, so that their updates reach the program.
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTESMOR_TESTS=OFF -DTESMOR_BENCH=OFF -DTESMOR_STATIC=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" --target tesmor tesmor_man_page >/dev/null
(cd "$work/build" && cpack -G DEB >/dev/null)
deb=$(echo "$work"/build/tesmor_*.deb)
[ -f "$deb" ] || { echo "no package was built"; exit 1; }
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -qx './usr/bin/tesmor'
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -qx './usr/share/man/man1/tesmor.1.gz'
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ]
# A dynamically linked program must name the libraries it needs; a static one needs none.
if readelf -d "$work/build/tesmor" | grep -q NEEDED; then
  [ -n "$(dpkg-deb --field "$deb" Depends)" ] || { echo "the package has no Depends"; exit 1; }
else
  echo "(statically linked: no library dependencies)"
fi

echo "-- cmake --install"
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/bin/tesmor"
test -f "$work/prefix/share/man/man1/tesmor.1.gz"

echo "-- dpkg -i"
if dpkg -s tesmor >/dev/null 2>&1; then
  echo "a tesmor package is installed already; not touching it"
  exit 1
fi
dpkg -i "$deb" >/dev/null
installed=yes
dpkg -s tesmor | grep -E '^(Status|Version):'
[ "$(dpkg -S /usr/bin/tesmor)" = "tesmor: /usr/bin/tesmor" ]

echo "-- installed tesmor on the demonstration file"
cp data/demo.raf "$work/demo.raf"
/usr/bin/tesmor -i "$work/demo.raf" 2>"$work/identify.txt"
cat "$work/identify.txt"
[ "$(cat "$work/identify.txt")" = "$work/demo.raf is a FUJIFILM FinePix S3Pro image." ]
/usr/bin/tesmor -v "$work/demo.raf"
[ "$(head -c 15 "$work/demo.pgm" | od -An -c | tr -s ' ')" = "$(printf 'P5\n2176 48\n255\n' | od -An -c | tr -s ' ')" ]
[ "$(stat -c %s "$work/demo.pgm")" = $((15 + 2176 * 48)) ]
# The packaged program gives the same bytes as the one of the main build (or, without that,
# the unstripped one of the package build).
reference=${TESMOR_BUILD_DIR:-build}/tesmor
[ -x "$reference" ] || reference=$work/build/tesmor
"$reference" -c "$work/demo.raf" | cmp - "$work/demo.pgm"
status=0
/usr/bin/tesmor 2>/dev/null || status=$?
[ "$status" = 1 ]

echo "-- man -l"
page=/usr/share/man/man1/tesmor.1.gz
if [ ! -f "$page" ]; then
  # Some images tell dpkg to leave manual pages out; read the page from the package then.
  echo "dpkg left $page out (path-exclude); reading it from the package"
  dpkg-deb -x "$deb" "$work/unpacked"
  page=$work/unpacked$page
fi
MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man.err"
if [ -s "$work/man.err" ]; then
  echo "man printed warnings:"
  cat "$work/man.err"
  exit 1
fi
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "OUTPUT FILES" DIAGNOSTICS "EXIT STATUS" EXAMPLES; do
  grep -qx "$heading" "$work/man.txt" || { echo "the page has no $heading section"; exit 1; }
done
sed -n '/^NAME/,/^$/p;/^SYNOPSIS/,/^$/p' "$work/man.txt"
# Every message of the program is described on the page.
for message in "requires a numeric argument." "Unknown option" "No files to process." \
  "Will not write an image to the terminal!" "image." "unsupported file format." \
  "is not supported." "unexpected end of file." "refusing to overwrite the input file." \
  "Out of memory in main()" "Out of memory in write_psd()" "Loading" "Writing data to"; do
  grep -qF -- "$message" "$work/man.txt" || { echo "the page lacks: $message"; exit 1; }
done

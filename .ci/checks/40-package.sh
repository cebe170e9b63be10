#!/usr/bin/env bash
# Builds the Debian package from clean with the package workflow preset (build-package/),
# installs it with dpkg, runs the installed program on the demonstration file and shows its
# manual page with man -l, and lets lintian check it; then removes the package again. The
# same for the library's packages: its dynamic symbols are the header's functions, and the
# example of docs/library.md builds against them and prints what the page says. Also
# checks that cmake --install lays out the same files, and that the Python module installs
# with pip and with its package. The program of the default preset's build (build/, built here
# when it is not there yet) gives the reference output.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

if [ "$(id -u)" != 0 ]; then
  echo "installing a package needs root; skipped"
  exit 0
fi
# dpkg-shlibdeps (dpkg-dev) finds the library dependencies, for the files that CPack picks
# out with file(1); man-db brings man and groff; the default preset, which builds the
# reference program, has the tests on and so needs GoogleTest to configure.
ci_install "${ci_build_packages[@]}" "${ci_python_packages[@]}" dpkg-dev file man-db lintian \
  libgtest-dev git gcc pkg-config python3-venv

work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then dpkg -r python3-tesmor libtesmor-dev libtesmor1 tesmor >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- package build"
cmake --workflow --preset package --fresh >/dev/null
build=build-package
deb=$(echo "$build"/tesmor_*.deb)
library_deb=$(echo "$build"/libtesmor1_*.deb)
dev_deb=$(echo "$build"/libtesmor-dev_*.deb)
python_deb=$(echo "$build"/python3-tesmor_*.deb)
for package in "$deb" "$library_deb" "$dev_deb" "$python_deb"; do
  [ -f "$package" ] || { echo "no package $package was built"; exit 1; }
done
dpkg-deb --field "$library_deb" Package Version Section Depends
dpkg-deb --field "$dev_deb" Package Version Section Depends
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends
dpkg-deb --field "$python_deb" Package Version Section Depends
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -qx './usr/bin/tesmor'
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -qx './usr/share/man/man1/tesmor.1.gz'
# The build compiles the program and its page alone, none of the raw-file tools, and the
# package holds those, the changelog and the licence alone.
targets=$(cmake --build "$build" --target help)
if grep -wE 'make_demo|tesmor_fixtures|tesmor_fuzz_corpus' <<<"$targets"; then
  echo "the package build has targets beyond the program and its page"
  exit 1
fi
[ "$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort | paste -sd' ')" = \
  "./usr/bin/tesmor ./usr/share/doc/tesmor/changelog.gz ./usr/share/doc/tesmor/copyright ./usr/share/man/man1/tesmor.1.gz" ] ||
  { echo "the package holds more than the program, its page, its changelog and its licence"; exit 1; }
echo "-- source tarball"
# It holds the files that git tracks in the commit checked out, in one folder named after the
# version, and nothing else.
cmake --build "$build" --target source_tarball >"$work/source.log" 2>&1 ||
  { cat "$work/source.log"; exit 1; }
version=$(sed -n 's/^project(tesmor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
tarball=$build/tesmor-$version-source.tar.gz
if tar -tzf "$tarball" | grep -v "^tesmor-$version/"; then
  echo "the source tarball holds files outside tesmor-$version/"
  exit 1
fi
tar -tzf "$tarball" | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$work/source.files"
if ! git ls-tree -r --name-only HEAD | sort | diff - "$work/source.files" >"$work/source.diff"; then
  echo "the source tarball does not hold exactly the tracked files (< tracked, > packed):"
  head -n 20 "$work/source.diff"
  exit 1
fi
echo "$(wc -l <"$work/source.files") tracked files in $(basename "$tarball")"

echo "-- the library's symbols"
# The shared library names itself with the major version and shows the functions of the
# header, no more and no fewer.
library=$(echo "$build"/src/lib/libtesmor.so.[0-9]*.*)
readelf -d "$library" | grep -F 'SONAME' | grep -qF "[libtesmor.so.${version%%.*}]" ||
  { echo "$library has no SONAME libtesmor.so.${version%%.*}"; exit 1; }
nm -D --defined-only "$library" | awk '$2 == "T" {sub(/@.*/, "", $3); print $3}' | sort >"$work/exported"
sed -n 's/^TESMOR_API .*[ *]\(tesmor_[a-z_0-9]*\)(.*/\1/p' include/tesmor/tesmor.h | sort >"$work/declared"
if ! diff "$work/declared" "$work/exported" >"$work/symbols.diff" ||
   nm -D --defined-only "$library" | awk '$2 != "T" && $2 != "A"' | grep -q .; then
  echo "the library's dynamic symbols are not the header's functions (< declared, > exported):"
  cat "$work/symbols.diff"
  nm -D --defined-only "$library" | awk '$2 != "T" && $2 != "A"'
  exit 1
fi
echo "$(wc -l <"$work/exported") functions exported, those of tesmor.h"

echo "-- lintian"
lintian --allow-root --fail-on error,warning "$deb" "$library_deb" "$dev_deb" "$python_deb"
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ]
# A dynamically linked program must name the libraries it needs; a static one needs none.
if readelf -d "$build/tesmor" | grep -q NEEDED; then
  [ -n "$(dpkg-deb --field "$deb" Depends)" ] || { echo "the package has no Depends"; exit 1; }
else
  echo "(statically linked: no library dependencies)"
fi

echo "-- cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/bin/tesmor"
test -f "$work/prefix/share/man/man1/tesmor.1.gz"
test -f "$work/prefix/share/doc/tesmor/copyright"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
for file in include/tesmor/tesmor.h "$libdir/libtesmor.a" "$libdir/libtesmor.so" \
  "$libdir/libtesmor.so.${version%%.*}" "$libdir/pkgconfig/tesmor.pc" \
  "$libdir/cmake/tesmor/tesmorConfig.cmake"; do
  test -e "$work/prefix/$file" || { echo "cmake --install left out $file"; exit 1; }
done

echo "-- pip install"
# Offline, into a virtual environment that sees the system's NumPy and setuptools.
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-build-isolation --no-index "$PWD/python" \
  >"$work/pip.log" 2>&1 || { cat "$work/pip.log"; exit 1; }
rm -rf python/build python/*.egg-info
cp data/demo.raf "$work/pip-demo.raf"
(cd "$work" && "$work/venv/bin/python" -c "import tesmor; assert tesmor.__file__.startswith('$work/venv/')
print(tesmor.read('pip-demo.raf'))")

echo "-- dpkg -i"
if dpkg -s tesmor >/dev/null 2>&1; then
  echo "a tesmor package is installed already; not touching it"
  exit 1
fi
dpkg -i "$deb" "$library_deb" "$dev_deb" "$python_deb" >/dev/null
installed=yes
dpkg -s tesmor | grep -E '^(Status|Version):'
[ "$(dpkg -S /usr/bin/tesmor)" = "tesmor: /usr/bin/tesmor" ]
[ "$(dpkg -S /usr/include/tesmor/tesmor.h)" = "libtesmor-dev: /usr/include/tesmor/tesmor.h" ]

echo "-- installed tesmor on the demonstration file"
cp data/demo.raf "$work/demo.raf"
/usr/bin/tesmor -i "$work/demo.raf" 2>"$work/identify.txt"
cat "$work/identify.txt"
[ "$(cat "$work/identify.txt")" = "$work/demo.raf is a FUJIFILM FinePix S3Pro image." ]
/usr/bin/tesmor -v "$work/demo.raf"
[ "$(head -c 15 "$work/demo.pgm" | od -An -c | tr -s ' ')" = "$(printf 'P5\n2176 48\n255\n' | od -An -c | tr -s ' ')" ]
[ "$(stat -c %s "$work/demo.pgm")" = $((15 + 2176 * 48)) ]
# The packaged program, linked dynamically, gives the same bytes as the static one of the
# default build.
cmake --preset default >/dev/null
cmake --build --preset default --target tesmor >/dev/null
build/tesmor -c "$work/demo.raf" | cmp - "$work/demo.pgm"
status=0
/usr/bin/tesmor 2>/dev/null || status=$?
[ "$status" = 1 ]

echo "-- the library's example against the installed packages"
# docs/library.md's example, built once with pkg-config and once with find_package, each
# linked with the shared library and with the archive, prints what the page says it prints
# and writes the program's bytes.
mkdir -p "$work/example"
awk '/^<!-- example: green.c -->$/ {getline; on = 1; next} on && /^```$/ {exit} on' \
  docs/library.md >"$work/example/green.c"
awk '/^<!-- output -->$/ {getline; on = 1; next} on && /^```$/ {exit} on' \
  docs/library.md >"$work/example/expected.txt"
[ -s "$work/example/green.c" ] && [ -s "$work/example/expected.txt" ]
cc -std=c11 -Wall -Wextra -pedantic -Werror "$work/example/green.c" \
  $(pkg-config --cflags --libs tesmor) -o "$work/example/green-pkg-config"
cc -std=c11 -Wall -Wextra -pedantic -Werror -static "$work/example/green.c" \
  $(pkg-config --cflags --static --libs tesmor) -o "$work/example/green-pkg-config-static"
cat >"$work/example/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(green LANGUAGES C)
find_package(tesmor 1 REQUIRED)
add_executable(green green.c)
target_link_libraries(green PRIVATE tesmor::tesmor)
add_executable(green-static green.c)
target_link_libraries(green-static PRIVATE tesmor::tesmor_static)
CMAKE
cmake -S "$work/example" -B "$work/example/build" >/dev/null
cmake --build "$work/example/build" >/dev/null
readelf -d "$work/example/build/green" | grep -qF "[libtesmor.so.${version%%.*}]"
if readelf -d "$work/example/build/green-static" | grep -qF libtesmor; then
  echo "the example linked with tesmor::tesmor_static needs the shared library"
  exit 1
fi
for example in green-pkg-config green-pkg-config-static build/green build/green-static; do
  rm -f "$work/demo.pgm"
  (cd "$work" && "$work/example/$example" demo.raf demo.pgm >"$work/example/got.txt")
  diff "$work/example/expected.txt" "$work/example/got.txt" ||
    { echo "$example printed other lines than docs/library.md"; exit 1; }
  /usr/bin/tesmor -c "$work/demo.raf" | cmp - "$work/demo.pgm"
done
echo "the example printed docs/library.md's lines, built with pkg-config and with find_package"

echo "-- the installed Python module"
# The system's Python finds it with nothing set, and reads what the program converts.
shape=$(cd "$work" && /usr/bin/python3 -c "import tesmor; print(tesmor.read('demo.raf').green.shape)")
[ "$shape" = "(48, 2176)" ] || { echo "python3-tesmor read the demonstration file as $shape"; exit 1; }
(cd "$work" && /usr/bin/python3 -c "import tesmor; tesmor.read('demo.raf').save('demo-py.pgm')")
cmp "$work/demo-py.pgm" "$work/demo.pgm"
[ "$(dpkg -S /usr/lib/python3/dist-packages/tesmor/__init__.py)" = \
  "python3-tesmor: /usr/lib/python3/dist-packages/tesmor/__init__.py" ]
echo "python3 -c 'import tesmor' reads the demonstration file as $shape"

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
  "image too large for a PSD document." \
  "Out of memory in main()" "Loading" "Writing data to"; do
  grep -qF -- "$message" "$work/man.txt" || { echo "the page lacks: $message"; exit 1; }
done

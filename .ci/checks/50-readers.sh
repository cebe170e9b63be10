#!/usr/bin/env bash
# Reads every kind of output back with two independent image readers and compares the pixel
# values they report with the raster the fixture was made to give:
#   8-bit PGM   Netpbm (pamfile, pamtopnm -plain) and ImageMagick (identify, convert gray:)
#   16-bit PGM  Netpbm and ImageMagick
#   16-bit PSD  ImageMagick and ag-psd (node, tests/readers/read_psd.js)
#   8- and 16-bit TIFF  libtiff (tiffinfo, which must not warn), ImageMagick and PIL (Debian's
#               python3, tests/readers/read_tiff.py), the Make and Model tags too; file(1)
#               and exiftool, which must find nothing to warn of (-validate), describe it
#   TIFF of a Make of escape codes  tiffinfo, file and exiftool show each byte outside
#               printable ASCII as '?'
# and the -c output of each kind piped straight into a reader. The demonstration file
# data/demo.raf must be what tools/make_demo writes, and exiftool and exiv2 must name its
# camera, exiftool with nothing to warn of.
# The program, the fixture writer and make_demo come from the readers build preset, in the
# default preset's build/ (the fixture writer is built with the tests, so it needs
# GoogleTest).
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
root=$PWD
build=$root/build

ci_install "${ci_build_packages[@]}" "${ci_python_packages[@]}" libgtest-dev netpbm imagemagick nodejs libtiff-tools \
  python3 python3-pil xxd file libimage-exiftool-perl exiv2
# Some nodejs builds bring npm along; Debian's own comes as a package of its own.
command -v npm >/dev/null || ci_install npm

cmake --preset default >/dev/null
cmake --build --preset readers >/dev/null
tesmor=$build/tesmor
(cd tests/readers && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/readers/make_reader_files" "$work"
cd "$work"

failures=0
# The whitespace-separated items of a plain PNM, one a line.
items() { tr -s '[:space:]' '\n' | sed '/^$/d'; }
# The pixel values alone: a plain PGM without its four header items.
pixels_of() { items < "$1" | tail -n +5; }
# Reports whether the reader's lines equal the expected lines.
same() {
  local what=$1 expected=$2 actual=$3
  if cmp -s "$expected" "$actual"; then
    echo "ok    $what"
  else
    echo "FAIL  $what"
    diff "$expected" "$actual" | head -n 6 || true
    failures=$((failures + 1))
  fi
}
# Reports whether a reader's description of a file is the expected one.
says() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" = "$actual" ]; then
    echo "ok    $what: $actual"
  else
    echo "FAIL  $what: expected '$expected', read '$actual'"
    failures=$((failures + 1))
  fi
}
netpbm_header() { pamfile "$@" | cut -f2- | tr -s ' '; }
magick_header() { identify -format '%m %w %h %z %[colorspace]\n' "$@"; }
magick_gray8() { convert "$@" -depth 8 gray:- | od -An -v -tu1 -w1 | tr -d ' '; }
magick_gray16() { convert "$@" -depth 16 -endian MSB gray:- | od -An -v -tu2 -w2 --endian=big | tr -d ' '; }
magick_camera() { identify -format '%[tiff:make]|%[tiff:model]\n' "$@"; }
# tiffinfo's fields that describe the image and the camera, one line; its warnings go to
# tiffinfo.err.
libtiff_header() {
  tiffinfo "$1" 2>tiffinfo.err |
    sed -n 's/^ *//; /^Image Width\|^Bits\/Sample\|^Photometric\|^Samples\/Pixel\|^Make\|^Model/p' |
    paste -sd';'
}
# The samples of the strip as libtiff decodes them, in the host's byte order, one a line.
libtiff_pixels() {
  local bytes=$2
  tiffinfo -d "$1" 2>/dev/null | sed -n '/^Strip 0:/,$p' | tail -n +2 | xxd -r -p |
    od -An -v -tu"$bytes" -w"$bytes" | tr -d ' '
}
# file(1)'s description of a TIFF that these fixtures give: rows, bits and Make.
file_fields() {
  echo "TIFF image data, big-endian, direntries=15, height=$1, bps=$2, compression=none, PhotometricInterpretation=BlackIsZero, manufacturer=$3, model=FinePix S3Pro, width=2176"
}
# exiftool's verdict on a TIFF, then its sides, bits and camera, one line.
exiftool_fields() {
  exiftool -s3 -validate -ImageWidth -ImageHeight -BitsPerSample -Make -Model "$1" | paste -sd'|'
}
# Debian's python3, whose PIL python3-pil installs.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
pil_read() { "$python" "$root/tests/readers/read_tiff.py" "$@"; }

items < levels-8bit.pgm > levels8.items
pixels_of levels-8bit.pgm > levels8.pixels
items < values-16bit.pgm > values16.items
pixels_of values-16bit.pgm > values16.pixels

"$tesmor" levels.raf
"$tesmor" -4 values.raf
mv values.pgm values16.pgm
"$tesmor" -3 values.raf
"$tesmor" -T levels.raf
"$tesmor" -4 -T values.raf

echo "-- 8-bit PGM"
says "pamfile" "PGM raw, 2176 by 4 maxval 255" "$(netpbm_header levels.pgm)"
pamtopnm -plain levels.pgm | items > netpbm.out
same "pamtopnm -plain" levels8.items netpbm.out
says "identify" "PGM 2176 4 8 Gray" "$(magick_header levels.pgm)"
magick_gray8 levels.pgm > magick.out
same "convert gray:" levels8.pixels magick.out

echo "-- 16-bit PGM"
says "pamfile" "PGM raw, 2176 by 3 maxval 65535" "$(netpbm_header values16.pgm)"
pamtopnm -plain values16.pgm | items > netpbm.out
same "pamtopnm -plain" values16.items netpbm.out
says "identify" "PGM 2176 3 16 Gray" "$(magick_header values16.pgm)"
magick_gray16 values16.pgm > magick.out
same "convert -depth 16 gray:" values16.pixels magick.out

echo "-- 16-bit PSD"
says "identify" "PSD 2176 3 16 Gray" "$(magick_header values.psd)"
magick_gray16 values.psd > magick.out
same "convert -depth 16 gray:" values16.pixels magick.out
node "$root/tests/readers/read_psd.js" values.psd > agpsd.out
says "ag-psd width height depth mode" "2176 3 16 1" "$(head -n 1 agpsd.out)"
tail -n +2 agpsd.out > agpsd.pixels
same "ag-psd pixels" values16.pixels agpsd.pixels

# Both TIFFs name the camera that the fixtures are made as.
camera="FUJIFILM|FinePix S3Pro"
tiff_fields() {
  echo "Image Width: 2176 Image Length: $1;Bits/Sample: $2;Photometric Interpretation: min-is-black;Samples/Pixel: 1;Make: FUJIFILM;Model: FinePix S3Pro"
}
for tiff in "levels.tif 4 8 levels8.pixels" "values.tif 3 16 values16.pixels"; do
  read -r name rows bits expected <<<"$tiff"
  echo "-- $bits-bit TIFF"
  says "tiffinfo" "$(tiff_fields "$rows" "$bits")" "$(libtiff_header "$name")"
  says "tiffinfo warnings" "" "$(cat tiffinfo.err)"
  libtiff_pixels "$name" $((bits / 8)) > libtiff.out
  same "tiffinfo -d strip" "$expected" libtiff.out
  says "identify" "TIFF 2176 $rows $bits Gray" "$(magick_header "$name")"
  says "identify tiff:make|tiff:model" "$camera" "$(magick_camera "$name")"
  "magick_gray$bits" "$name" > magick.out
  same "convert -depth $bits gray:" "$expected" magick.out
  pil_read "$name" > pil.out
  says "PIL width height bits" "2176 $rows $bits" "$(head -n 1 pil.out)"
  says "PIL Make|Model" "$camera" "$(sed -n '2,3p' pil.out | paste -sd'|')"
  tail -n +4 pil.out > pil.pixels
  same "PIL pixels" "$expected" pil.pixels
  says "file" "$(file_fields "$rows" "$bits" "FUJIFILM")" "$(file -b "$name")"
  says "exiftool -validate, sides, bits, Make|Model" "OK|2176|$rows|$bits|$camera" \
    "$(exiftool_fields "$name")"
done

# Each byte of the Make outside 0x20 to 0x7E is one '?' in the TIFF: an escape code, a bell,
# DEL and both bytes of an e with an acute accent.
shown_make='?[2J?FUJI?[31mFILM? caf??'
echo "-- TIFF of a Make of control codes"
"$tesmor" -T codes.raf
says "tiffinfo Make" "Make: $shown_make" "$(tiffinfo codes.tif 2>tiffinfo.err | sed -n 's/^ *//; /^Make/p')"
says "tiffinfo warnings" "" "$(cat tiffinfo.err)"
says "file" "$(file_fields 2 8 "$shown_make")" "$(file -b codes.tif)"
says "exiftool -validate, sides, bits, Make|Model" "OK|2176|2|8|$shown_make|FinePix S3Pro" \
  "$(exiftool_fields codes.tif)"

echo "-- demonstration file"
"$build/make_demo" demo.raf
says "data/demo.raf is what make_demo writes" "" "$(cmp demo.raf "$root/data/demo.raf" 2>&1)"
says "exiftool -validate -Make -Model" "OK|FUJIFILM|FinePix S3Pro" \
  "$(exiftool -s3 -validate -Make -Model "$root/data/demo.raf" | paste -sd'|')"
says "exiftool warnings" "" "$(exiftool -s3 -a -Warning "$root/data/demo.raf")"
exiv2_status=0
exiv2 -pa -K Exif.Image.Make -K Exif.Image.Model "$root/data/demo.raf" >exiv2.out 2>exiv2.err ||
  exiv2_status=$?
says "exiv2 Make|Model" "FUJIFILM|FinePix S3Pro" "$(tr -s ' ' <exiv2.out | cut -d' ' -f4- | paste -sd'|')"
says "exiv2 status and messages" "0" "$exiv2_status$(cat exiv2.err)"

echo "-- standard output into a reader"
"$tesmor" -c levels.raf | pamtopnm -plain | items > pipe.out
same "tesmor -c | pamtopnm -plain" levels8.items pipe.out
"$tesmor" -4 -c values.raf | magick_gray16 pgm:- > pipe.out
same "tesmor -4 -c | convert pgm:- gray:" values16.pixels pipe.out
"$tesmor" -3 -c values.raf | node "$root/tests/readers/read_psd.js" - | tail -n +2 > pipe.out
same "tesmor -3 -c | ag-psd" values16.pixels pipe.out
"$tesmor" -3 -c values.raf | magick_gray16 psd:- > pipe.out
same "tesmor -3 -c | convert psd:- gray:" values16.pixels pipe.out
"$tesmor" -T -c levels.raf | pil_read - | tail -n +4 > pipe.out
same "tesmor -T -c | PIL" levels8.pixels pipe.out
"$tesmor" -4 -T -c values.raf | magick_gray16 tiff:- > pipe.out
same "tesmor -4 -T -c | convert tiff:- gray:" values16.pixels pipe.out
# Images of several files follow each other on standard output as a Netpbm stream.
says "tesmor -c two files | pamfile -allimages" \
  "PGM raw, 2176 by 3 maxval 65535 PGM raw, 2176 by 4 maxval 65535" \
  "$("$tesmor" -4 -c values.raf levels.raf | pamfile -allimages | cut -f3- | tr -s ' ' | paste -sd' ')"

if [ "$failures" != 0 ]; then
  echo "$failures reader check(s) failed"
  exit 1
fi

"""Reads a greyscale TIFF (a file name, or "-" for standard input) with PIL and prints its
width, height and bits per sample, then its Make and Model tags, then the grey value of every
pixel, one a line, row after row: the same shape as a plain PGM's values, for comparison with
expected rasters."""
import io
import sys

from PIL import Image

MODES = {"L": 8, "I;16B": 16, "I;16": 16}


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: python3 read_tiff.py FILE.tif|-\n")
        return 2
    name = sys.argv[1]
    data = sys.stdin.buffer.read() if name == "-" else open(name, "rb").read()
    image = Image.open(io.BytesIO(data))
    if image.format != "TIFF" or image.mode not in MODES:
        raise SystemExit(f"not a greyscale TIFF: {image.format} {image.mode}")
    bits = image.tag_v2.get(258)
    if isinstance(bits, tuple) and len(bits) == 1:  # one value per sample, of one sample
        bits = bits[0]
    if bits != MODES[image.mode]:
        raise SystemExit(f"mode {image.mode} with {bits} bits per sample")
    width, height = image.size
    lines = [f"{width} {height} {bits}", image.tag_v2.get(271, ""), image.tag_v2.get(272, "")]
    lines += map(str, image.getdata())
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

// Reads a PSD document (a file name, or "-" for standard input) with ag-psd and prints its
// width, height, bits per channel and colour mode, then the grey value of every pixel, one
// a line, row after row: the same shape as a plain PGM, for comparison with expected rasters.
'use strict';
const fs = require('fs');
const { readPsd } = require('ag-psd');

const name = process.argv[2];
if (!name) {
  process.stderr.write('usage: node read_psd.js FILE.psd|-\n');
  process.exit(2);
}
const bytes = fs.readFileSync(name === '-' ? 0 : name);
const psd = readPsd(bytes, { useImageData: true, skipThumbnail: true });
const image = psd.imageData;
if (!image) throw new Error('no composite image in ' + name);
if (!(image.data instanceof Uint16Array)) throw new Error('not 16-bit image data');

// The composite comes as RGBA; a greyscale document has the grey in R, G and B alike.
const pixels = image.width * image.height;
if (image.data.length !== 4 * pixels) throw new Error('unexpected image data size');
const lines = [`${psd.width} ${psd.height} ${psd.bitsPerChannel} ${psd.colorMode}`];
for (let i = 0; i < pixels; ++i) {
  const [r, g, b] = image.data.subarray(4 * i, 4 * i + 3);
  if (r !== g || g !== b) throw new Error(`pixel ${i} is not grey: ${r} ${g} ${b}`);
  lines.push(String(r));
}
process.stdout.write(lines.join('\n') + '\n');

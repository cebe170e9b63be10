// The green-channel loaders, one for each layout of raw samples (load/layouts.hpp gives the
// sizes of the S2Pro's and the S3Pro's). Each starts with the input at the sample data and assigns
// every raster position once; samples that the file does not hold are 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "front/base/decoder_state.hpp"

namespace tesmor {

void load_s2pro(decoder_state& st);
void load_s3pro(decoder_state& st);
// The others: raw rows of the raster's width, of which the odd-numbered ones are the raster
// rows.
void load_interleaved_rows(decoder_state& st);

// How the record's loader fills the raster band by band, in the order of its rows: the most
// rows in a band, and the bytes it reads from the sample position. rows is 0 for a loader
// that fills the raster in another order (the S2Pro's, column by column).
struct load_bands {
  std::size_t rows;
  std::int64_t sample_bytes;
};
load_bands bands_of(const decoder_state& st);
load_bands s3pro_bands(const decoder_state& st);
load_bands interleaved_bands(const decoder_state& st);

// Where a loader puts the rows of the band that starts at raster row first: the raster's own
// rows, or the start of the raster, which holds one band, for a file written as it loads.
inline std::uint16_t* band_rows(decoder_state& st, std::size_t first) {
  return st.band_loaded != nullptr ? st.raster
                                   : st.raster + first * static_cast<std::size_t>(st.width);
}
// The rows of the band are loaded: a file written as it loads sends them on.
inline void band_done(decoder_state& st, std::size_t rows) {
  if (st.band_loaded != nullptr) st.band_loaded(st, rows);
}

}  // namespace tesmor

// The green-channel loaders, one for each layout of raw samples. Each starts with the input
// at the sample data and assigns every raster position once.
#pragma once

#include "front/decoder_state.hpp"

namespace tesmor {

// Raw rows of 2944 samples after a 141376-byte gap; raw row r becomes raster column
// width - 1 - r, its odd samples going down the rows.
void load_s2pro(decoder_state& st);
// Raw rows of 2 x width samples; the odd samples of raw row r form raster row r.
void load_s3pro(decoder_state& st);
// Raw rows of width samples; the odd-numbered raw rows are the raster rows.
void load_interleaved_rows(decoder_state& st);

}  // namespace tesmor

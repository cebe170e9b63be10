// The green-channel loaders, one for each layout of raw samples (load/layouts.hpp gives the
// sizes of the S2Pro's and the S3Pro's). Each starts with the input at the sample data and assigns
// every raster position once; samples that the file does not hold are 0.
#pragma once

#include "front/base/decoder_state.hpp"

namespace tesmor {

void load_s2pro(decoder_state& st);
void load_s3pro(decoder_state& st);
// The others: raw rows of the raster's width, of which the odd-numbered ones are the raster
// rows.
void load_interleaved_rows(decoder_state& st);

}  // namespace tesmor

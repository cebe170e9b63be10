// The green-channel loaders, one for each layout of raw samples (load/layouts.hpp describes
// them). Each starts with the input at the sample data and assigns every raster position
// once; samples that the file does not hold are 0.
#pragma once

#include "front/base/decoder_state.hpp"

namespace tesmor {

void load_s2pro(decoder_state& st);
void load_s3pro(decoder_state& st);
void load_interleaved_rows(decoder_state& st);

}  // namespace tesmor

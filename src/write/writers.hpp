// The output writers. Each writes the whole raster to an open stream through write_output and
// leaves the stream open; the caller learns of a failed write from output_failure
// (front/base/stream_output.hpp). The stream must have no buffer of its own: the writers hand it
// whole blocks aligned to the start of the output, which a stream buffer would only split and
// copy. prepare_output_stream gives a stream that form before anything is written to it.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>

#include "front/base/decoder_state.hpp"

namespace tesmor {

// 8-bit PGM: automatic white level and the BT.709 curve.
void write_pgm8(decoder_state& st, std::FILE* out);
// 16-bit PGM: every sample times brightness, most significant byte first.
void write_pgm16(decoder_state& st, std::FILE* out);
// 16-bit greyscale Photoshop document, scaled like the 16-bit PGM.
void write_psd(decoder_state& st, std::FILE* out);
// The most rows and the most columns that a Photoshop document can have; readers refuse a
// larger one. The PGM formats hold any size.
constexpr std::int32_t psd_max_side = 30000;
constexpr std::int32_t no_side_limit = INT32_MAX;

inline void prepare_output_stream(std::FILE* out) { std::setvbuf(out, nullptr, _IONBF, 0); }

}  // namespace tesmor

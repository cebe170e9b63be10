// Recognises a RAF file of a supported camera and prepares its load.
#pragma once

#include <cstdint>

#include "front/base/decoder_state.hpp"

namespace tesmor {

// Offsets of the RAF header fields, which are big-endian whatever the TIFF data says.
constexpr std::int64_t raf_preview_field = 84;
constexpr std::int64_t raf_data_field = 100;
constexpr std::int64_t raf_header_size = raf_data_field + 4;
// The preview's TIFF header begins this far behind the preview position.
constexpr std::int64_t preview_tiff_offset = 12;

// Returns four bytes of the input at offset as a big-endian number; -1 where the file ends first.
std::int32_t read_u32_be_at(decoder_state& st, std::int64_t offset);

// Returns none for a supported camera: make, model, width, height, data_offset and loader are
// set and the input stands at data_offset. Otherwise the reason (unsupported_format,
// unsupported_camera or short_file), whose message raw_messages::refusal gives.
file_error identify_file(decoder_state& st);

}  // namespace tesmor

// Every message of identification's refusals, as text for whoever reports them.
#pragma once

#include <cstddef>

#include "front/base/decoder_state.hpp"

namespace tesmor::raw_messages {

// Writes the message of a refusal of identify_file (unsupported_format, unsupported_camera,
// short_file) into out, of size bytes: without the file's name in front and without a line end,
// each control character of the make and model shown as '?'; nothing is allocated. Returns
// false for any other error.
bool refusal(file_error error, const decoder_state& st, char* out, std::size_t size);

}  // namespace tesmor::raw_messages

// Every message that identification prints.
#pragma once

#include "front/base/decoder_state.hpp"

namespace tesmor::raw_messages {

void unsupported_format(const decoder_state& st);
void not_supported(const decoder_state& st);
void unexpected_end_of_file(const decoder_state& st);

}  // namespace tesmor::raw_messages

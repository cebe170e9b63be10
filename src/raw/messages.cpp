#include "raw/messages.hpp"

#include "front/base/console.hpp"

namespace tesmor::raw_messages {

void unsupported_format(const decoder_state& st) {
  print_message("%s: unsupported file format.\n", st.input_name);
}

void not_supported(const decoder_state& st) {
  print_message("%s: %s %s is not supported.\n", st.input_name, st.make, st.model);
}

}  // namespace tesmor::raw_messages

/*
 * Each function prints one line about the input file named in the record, which it leaves
 * unchanged, and passes every text field through shown before print_message gets it.
 */
#include "raw/messages.hpp"

#include "front/base/console.hpp"

namespace tesmor::raw_messages {

void unsupported_format(const decoder_state& st) {
  print_message("%s: unsupported file format.\n", shown(st.input_name).c_str());
}

void not_supported(const decoder_state& st) {
  print_message("%s: %s %s is not supported.\n", shown(st.input_name).c_str(),
                shown(st.make).c_str(), shown(st.model).c_str());
}

void unexpected_end_of_file(const decoder_state& st) {
  print_message("%s: unexpected end of file.\n", shown(st.input_name).c_str());
}

}  // namespace tesmor::raw_messages

/*
 * Words a refusal into the caller's buffer, where snprintf cuts it to size, and returns whether
 * there was one to word.
 */
#include "raw/messages.hpp"

#include <cstdio>

#include "front/base/console.hpp"

namespace tesmor::raw_messages {

bool refusal(file_error error, const decoder_state& st, char* out, std::size_t size) {
  switch (error) {
    case file_error::unsupported_format:
      std::snprintf(out, size, "unsupported file format.");
      return true;
    case file_error::unsupported_camera:
      std::snprintf(out, size, "%s %s is not supported.", st.make, st.model);
      // Only this message carries text from the file.
      show_in_place(out);
      return true;
    case file_error::short_file: std::snprintf(out, size, "unexpected end of file."); return true;
    // Leaves out untouched.
    default: return false;
  }
}

}  // namespace tesmor::raw_messages

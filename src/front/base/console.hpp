// The one way to the user: every message of the program goes through here to standard error.
// One source file per platform writes the text; the portable part formats it.
#pragma once

#include <cstddef>

namespace tesmor {

// Formats the message as printf does and writes it to standard error in one piece. Returns
// whether the whole message was written.
[[gnu::format(printf, 1, 2)]] bool print_message(const char* format, ...);

// Writes size bytes of UTF-8 text to standard error, exactly as given wherever it goes on
// POSIX; on Windows a console is given the text itself rather than its bytes. Returns whether
// all of it was written.
bool write_to_standard_error(const char* text, std::size_t size);

}  // namespace tesmor

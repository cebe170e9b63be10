// The one way to the user: every message of the program goes through here to standard error.
// One source file per platform writes the text; the portable part formats it.
#pragma once

#include <cstddef>
#include <string>

namespace tesmor {

// Formats the message as printf does and writes it to standard error in one piece. Returns
// whether the whole message was written.
[[gnu::format(printf, 1, 2)]] bool print_message(const char* format, ...);

// While held is set, the messages that this thread prints are added to it, to be written
// later in one piece, and print_message gives true for them; null writes them again. A
// message that does not fit in held's memory and finds no more is written at once.
void hold_messages(std::string* held) noexcept;

// Writes size bytes of UTF-8 text to standard error, exactly as given wherever it goes on
// POSIX; on Windows a console is given the text itself rather than its bytes. Returns whether
// all of it was written.
bool write_to_standard_error(const char* text, std::size_t size);

}  // namespace tesmor

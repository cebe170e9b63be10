// The one way to the user: every message of the program goes through here to standard error.
// One source file per platform writes the text; the portable part formats it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tesmor {

// Formats the message as printf does and writes it to standard error in one piece. Returns
// whether the whole message was written.
[[gnu::format(printf, 1, 2)]] bool print_message(const char* format, ...);

// While held is set, the messages that this thread prints are added to it, to be written
// later in one piece, and print_message gives true for them; null writes them again. A
// message that does not fit in held's memory and finds no more is written at once.
void hold_messages(std::string* held) noexcept;
// Returns a text from the command line or from a file as a message shows it: each control character
// (a byte below 0x20, 0x7F, and a UTF-8 C1 control, 0xC2 0x80 to 0xC2 0x9F) as one '?', so
// that no name or make moves the cursor, retitles the terminal or splits a message; every
// other byte as it is.
std::string shown(std::string_view text);
// The same for one character.
char shown(char c);
// The same for a NUL-terminated text in place, which may become shorter.
void show_in_place(char* text) noexcept;

// Writes size bytes of UTF-8 text to standard error, exactly as given wherever it goes on
// POSIX; on Windows a console is given the text itself rather than its bytes. Returns whether
// all of it was written.
bool write_to_standard_error(const char* text, std::size_t size);

}  // namespace tesmor

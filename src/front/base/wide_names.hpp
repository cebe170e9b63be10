// Windows only: the program keeps every name and message as UTF-8, the system wants UTF-16.
#pragma once

#include <cstddef>
#include <string>

namespace tesmor {

// Returns the UTF-16 form of a UTF-8 name, so that the name reaches the system exactly as given.
std::wstring wide_name(const char* name);
// Returns the UTF-16 form of size bytes of UTF-8 text.
std::wstring wide_text(const char* text, std::size_t size);
// Returns the UTF-8 form of a UTF-16 text.
std::string utf8_text(const wchar_t* text);

}  // namespace tesmor

// Windows only: the program keeps every name as UTF-8, the system wants UTF-16.
#pragma once

#include <string>

namespace tesmor {

// The UTF-16 form of a UTF-8 name, so that the name reaches the system exactly as given.
std::wstring wide_name(const char* name);
// The UTF-8 form of a UTF-16 text.
std::string utf8_text(const wchar_t* text);

}  // namespace tesmor

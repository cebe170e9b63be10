/*
 * Converts text between UTF-8 and UTF-16, asking the system first for the length and then for the
 * text.
 */
#include <windows.h>

#include <climits>
#include <cstring>

#include "front/base/wide_names.hpp"

namespace tesmor {

std::wstring wide_text(const char* text, std::size_t size) {
  // The system call takes its length as an int and fails on zero.
  if (size == 0 || size > INT_MAX) return {};
  const int bytes = static_cast<int>(size);
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, bytes, wide.data(), n);
  return wide;
}

std::wstring wide_name(const char* name) { return wide_text(name, std::strlen(name)); }

std::string utf8_text(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
  // The length -1 makes n count the final null, which is cut here: "ab" gives 3 and keeps 2.
  utf8.resize(static_cast<std::size_t>(n - 1));
  return utf8;
}

}  // namespace tesmor

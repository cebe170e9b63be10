// Windows: the system's own search matches the wildcards, by the rules that cmd's dir follows
// too: case is ignored, and on a volume that keeps short 8.3 names "*.raf" also matches a long
// name whose short name ends in .RAF. The matches come in Explorer's order.
#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include <algorithm>

#include "front/base/wide_names.hpp"
#include "front/file_names.hpp"

namespace tesmor {

namespace {

// Closes a search on every way out.
struct search {
  HANDLE h;
  ~search() {
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
};

// Explorer's order: case ignored, a run of digits compared as a number (x9 before x10); names
// that it holds equal (a.raf and A.raf on a file system that keeps case) by their code units,
// so that every run takes them in the same order.
bool before_in_explorer(const std::wstring& a, const std::wstring& b) {
  const int order = StrCmpLogicalW(a.c_str(), b.c_str());
  return order != 0 ? order < 0 : a < b;
}

// Adds the names that pattern stands for to names; false when it matches nothing.
bool add_matches(const std::string& pattern, std::vector<std::string>& names) {
  // cmd's way to ask for help, which the options answer; after them a name, never a search of
  // the drive's root for one-letter names.
  if (pattern == "/?") return false;
  // A '"' is a quote that cmd's rules left in the argument, never part of a name; to the
  // system's search it would stand for a '.'.
  if (pattern.find('"') != std::string::npos) return false;
  const std::size_t folder_end = pattern.find_last_of("\\/:");
  const std::size_t name_start = folder_end == std::string::npos ? 0 : folder_end + 1;
  if (pattern.find_first_of("*?", name_start) == std::string::npos) return false;

  WIN32_FIND_DATAW found;
  const search s{FindFirstFileExW(wide_name(pattern.c_str()).c_str(), FindExInfoBasic, &found,
                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH)};
  if (s.h == INVALID_HANDLE_VALUE) return false;
  std::vector<std::wstring> matches;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") matches.push_back(name);
  } while (FindNextFileW(s.h, &found));
  if (matches.empty()) return false;
  std::sort(matches.begin(), matches.end(), before_in_explorer);
  const std::string folder = pattern.substr(0, name_start);
  for (const std::wstring& match : matches) names.push_back(folder + utf8_text(match.c_str()));
  return true;
}

}  // namespace

std::vector<std::string> input_file_names(const char* const* arguments, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (!add_matches(arguments[i], names)) names.emplace_back(arguments[i]);
  }
  return names;
}

}  // namespace tesmor

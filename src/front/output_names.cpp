#include "front/output_names.hpp"

namespace tesmor {

namespace {

// What ends a folder part of a name, and the separator that the program puts between a folder
// and a name: Windows' own, whichever one the user typed in the folder.
#ifdef _WIN32
constexpr std::string_view separators = "/\\:";
constexpr std::string_view folder_ends = "/\\";
constexpr char added_separator = '\\';
#else
constexpr std::string_view separators = "/";
constexpr std::string_view folder_ends = "/";
constexpr char added_separator = '/';
#endif

}  // namespace

std::string_view folder_part_of(std::string_view name) {
  const std::size_t last_separator = name.find_last_of(separators);
  return name.substr(0, last_separator == std::string_view::npos ? 0 : last_separator + 1);
}

std::string output_name_for(std::string_view input_name, std::string_view folder,
                            const char* extension) {
  const std::size_t start = folder_part_of(input_name).size();
  std::string_view component = input_name.substr(start);
  if (const std::size_t dot = component.rfind('.'); dot != std::string_view::npos) {
    component = component.substr(0, dot);
  }
  std::string name;
  if (folder.empty()) {
    name = input_name.substr(0, start);
  } else {
    name = folder;
    if (folder_ends.find(folder.back()) == std::string_view::npos) name += added_separator;
  }
  name += component;
  name += extension;
  return name;
}

}  // namespace tesmor

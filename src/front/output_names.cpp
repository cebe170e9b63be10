#include "front/output_names.hpp"

#include "front/file_names.hpp"

namespace tesmor {

std::string output_name_for(std::string_view input_name, std::string_view folder,
                            const char* extension) {
  const std::string_view separators = folder_separators();
  const std::size_t folder_end = input_name.find_last_of(separators);
  const std::size_t last_start = folder_end == std::string_view::npos ? 0 : folder_end + 1;
  std::string_view last = input_name.substr(last_start);
  if (const std::size_t dot = last.rfind('.'); dot != std::string_view::npos) {
    last = last.substr(0, dot);
  }

  std::string name;
  if (folder.empty()) {
    name = input_name.substr(0, last_start);
  } else {
    name = folder;
    if (separators.find(folder.back()) == std::string_view::npos) name += '/';
  }
  (name += last) += extension;
  return name;
}

}  // namespace tesmor

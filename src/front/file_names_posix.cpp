// POSIX: the shell has expanded the wildcards already.
#include "front/file_names.hpp"

namespace tesmor {

std::vector<std::string> input_file_names(const char* const* arguments, int count) {
  return {arguments, arguments + count};
}

}  // namespace tesmor

// Windows: standard output is put in binary mode so that no 0x0A gains a 0x0D, only a real
// console counts as a terminal (not the NUL device or another character device), and output
// files are opened by their UTF-16 names.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "front/system_io.hpp"
#include "front/wide_names.hpp"

namespace tesmor::system_io {

bool is_terminal(std::FILE* stream) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

void use_binary_mode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

std::FILE* open_for_writing(const char* name) { return _wfopen(wide_name(name).c_str(), L"wb"); }

}  // namespace tesmor::system_io

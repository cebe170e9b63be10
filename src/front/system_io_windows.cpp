// Windows: the C library marks descriptors 0 to 2 as taken at its start even when the process
// has no standard handles, so no file lands on one of them. Standard output is put in binary
// mode so that no 0x0A gains a 0x0D, only a real console counts as a terminal (not the NUL
// device or another character device), "/?" asks for help as it does of cmd's commands, output
// files are opened by their UTF-16 names with the
// system's own reason for a failure.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "front/base/system_errors.hpp"
#include "front/base/wide_names.hpp"
#include "front/system_io.hpp"

namespace tesmor::system_io {

void hold_standard_descriptors() {}

bool is_terminal(std::FILE* stream) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

bool asks_for_help(const char* argument) { return std::strcmp(argument, "/?") == 0; }

void use_binary_mode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

std::FILE* open_for_writing(const char* name) {
  const std::wstring wide = wide_name(name);
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD failure = GetLastError();
    // The system refuses a folder as it refuses a file it may not write; Linux tells them apart.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    errno = failure == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                ? EISDIR
                : error_number_of(failure);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), 0);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
    return nullptr;
  }
  _setmode(fd, _O_BINARY);
  std::FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) _close(fd);
  return f;
}

int folder_error(const char* name) {
  const std::wstring wide = wide_name(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
  }
  const int error = error_number_of(GetLastError());
  // Where a file stands in the place of a folder of the path, Windows finds no path and
  // Linux names the file: the nearest part of the path that exists tells which.
  for (std::size_t end = wide.find_last_of(L"\\/"); end != std::wstring::npos && end > 0;
       end = wide.find_last_of(L"\\/", end - 1)) {
    const DWORD above = GetFileAttributesW(wide.substr(0, end).c_str());
    if (above != INVALID_FILE_ATTRIBUTES) {
      return (above & FILE_ATTRIBUTE_DIRECTORY) != 0 ? error : ENOTDIR;
    }
  }
  return error;
}

}  // namespace tesmor::system_io

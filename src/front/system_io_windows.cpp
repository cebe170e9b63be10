// Windows: the C library marks descriptors 0 to 2 as taken at its start even when the process
// has no standard handles, so no file lands on one of them. Standard output is put in binary
// mode so that no 0x0A gains a 0x0D, only a real console counts as a terminal (not the NUL
// device or another character device), "/?" asks for help as it does of cmd's commands, a '"'
// in a name is a quote that cmd's rules left in an argument, output files are made by their
// UTF-16 names with the system's own reason for a failure and renamed over their names with
// MoveFileExW (a name that another program holds open is in use), and the processors usable
// are those of the process's affinity mask.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "front/base/system_errors.hpp"
#include "front/base/wide_names.hpp"
#include "front/system_io.hpp"
#include "front/temporary_outputs.hpp"

namespace tesmor::system_io {

namespace {

int error_number_of_last_error() { return error_number_of(GetLastError()); }

// Whether another process has the file open, in any way: it refuses an open that shares
// nothing. Such an open that succeeds is closed at once, having changed nothing.
bool held_by_another(const std::wstring& name) {
  const HANDLE h = CreateFileW(name.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return error_number_of_last_error() == ETXTBSY;
}

void delete_path(const char* path) {
  try {
    DeleteFileW(wide_name(path).c_str());
  } catch (...) {  // the wide name could not be made: the file stays
  }
}

// Ctrl-C, Ctrl-Break and a closed console end the process once this has returned: what is
// being written goes first. The files are open for deletion too, so they go when the process
// closes them. The system calls this on a thread of its own.
BOOL WINAPI end_by_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    // On a second event the first one's thread is removing them and ends the process next.
    if (!temporary_outputs::remove_all(delete_path)) Sleep(INFINITE);
  }
  return FALSE;
}

}  // namespace

void hold_standard_descriptors() {}

bool is_terminal(std::FILE* stream) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

bool asks_for_help(const char* argument) { return std::strcmp(argument, "/?") == 0; }

bool holds_quote_of_no_name(const char* name) { return std::strchr(name, '"') != nullptr; }

void use_binary_mode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

system_file::identity identity_of(std::FILE* stream) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return {};
  return {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow,
          true};
}

int replaceable(const char* name, earlier_file&) {
  const std::wstring wide = wide_name(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD failure = GetLastError();
    return failure == ERROR_FILE_NOT_FOUND ? 0 : error_number_of(failure);
  }
  // A link to a folder is replaced like any other link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
  // A file that another program holds without sharing its deletion (a viewer showing the
  // earlier image) cannot be replaced: said before anything is written.
  const HANDLE h =
      CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const int error = error_number_of_last_error();
    return error == ETXTBSY ? error : 0;
  }
  CloseHandle(h);
  return 0;
}

// The console handler runs on a thread of its own and interrupts none: what this takes (the
// memory of the wide name, the C library's table of descriptors) it takes as any code does.
int create_new(const char* name, const earlier_file&) {
  // Others may delete it while it is open: the console handler does, from its own thread.
  const HANDLE h = CreateFileW(wide_name(name).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = error_number_of_last_error();
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), 0);
  if (fd < 0) {
    CloseHandle(h);
    DeleteFileW(wide_name(name).c_str());
    errno = EMFILE;
  }
  return fd;
}

std::FILE* stream_of_new(int fd, const char* name) {
  _setmode(fd, _O_BINARY);
  std::FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) {
    _close(fd);
    DeleteFileW(wide_name(name).c_str());
    errno = EMFILE;
  }
  return f;
}

bool name_taken(const char* name) {
  try {
    return GetFileAttributesW(wide_name(name).c_str()) != INVALID_FILE_ATTRIBUTES ||
           GetLastError() != ERROR_FILE_NOT_FOUND;
  } catch (...) {  // the wide name could not be made
    return true;
  }
}

int write_out(std::FILE* stream) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (h == INVALID_HANDLE_VALUE || FlushFileBuffers(h)) return 0;
  const DWORD failure = GetLastError();
  return failure == ERROR_INVALID_FUNCTION ? 0 : error_number_of(failure);
}

bool rename_over(const char* from, const char* to) {
  const std::wstring target = wide_name(to);
  if (MoveFileExW(wide_name(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  errno = error_number_of_last_error();
  // A file open elsewhere, even one shared for deletion, is not replaced: the system says
  // that access is denied, and the reason is that it is in use.
  if (errno == EACCES && held_by_another(target)) errno = ETXTBSY;
  return false;
}

void remove_file(const char* name) noexcept { delete_path(name); }

unsigned long process_id() { return GetCurrentProcessId(); }

void remove_temporary_outputs_on_signals() { SetConsoleCtrlHandler(end_by_console_event, TRUE); }

// The console's events come on a thread of their own, never on one that makes a file.
void hold_ending_signals() noexcept {}

void release_ending_signals() noexcept {}

int folder_error(const char* name) {
  const std::wstring wide = wide_name(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
  }
  const int error = error_number_of_last_error();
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

name_kind kind_of(const char* name) {
  const DWORD attributes = GetFileAttributesW(wide_name(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? name_kind::plain : name_kind::unknown;
  }
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? name_kind::link : name_kind::plain;
}

// Links are rare on Windows: a file that names one is taken as able to meet any other.
std::string followed_name(const char*) { return {}; }

// Handles are bounded by memory alone, and the C library's streams number 512 at least, far
// more than the files converted at once hold.
unsigned free_descriptors(unsigned wanted) { return wanted; }

// Threads share the process's heap.
void share_one_heap() {}

unsigned usable_processors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
  }
  return 1;
}

// A thread's stack is the program's own reserve, which no limit of the process changes.
void set_thread_stacks(std::size_t) {}

}  // namespace tesmor::system_io

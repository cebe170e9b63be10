#include <windows.h>

#include <cerrno>

#include "front/base/system_errors.hpp"

namespace tesmor {

namespace {

struct system_error_row {
  DWORD system_error;
  int error_number;
};

// Where Linux has a more exact reason than the C library's table (a write-protected disk is a
// read-only file system there, a full one is never "Invalid argument"), it is taken. A name
// that cannot be a file name on Windows (with "*", "?" or "<" in it) names no file: that is
// what Linux says of a name that names none. A file that another program holds open against
// this use (a viewer that opened it without sharing it) is in use, which Linux has no error
// for: that number, unused on Windows otherwise, carries Windows' own words.
constexpr system_error_row system_errors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, ETXTBSY},
    {ERROR_LOCK_VIOLATION, ETXTBSY},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_PIPE_NOT_CONNECTED, EPIPE},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_BUSY, EBUSY},
};

}  // namespace

int error_number_of(unsigned long system_error) {
  for (const system_error_row& row : system_errors) {
    if (row.system_error == system_error) return row.error_number;
  }
  return EIO;
}

}  // namespace tesmor

// Windows: names are UTF-8 on the program's side and UTF-16 on the system's, files are read
// with ReadFile at 64-bit positions, and a file is known by its volume serial number and file
// index, which every name of it shares (hard links, symbolic links, another case).
#include <windows.h>

#include "front/base/system_errors.hpp"
#include "front/base/wide_names.hpp"
#include "raw/input/system_file.hpp"

namespace tesmor::system_file {

namespace {

HANDLE native(handle file) { return reinterpret_cast<HANDLE>(file); }

identity identity_from(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return {};
  return {info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow,
          true};
}

}  // namespace

opened open_for_reading(const char* name) {
  opened result;
  const std::wstring wide = wide_name(name);
  // Folders open too, and are then refused as elsewhere.
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    result.error = error_number_of(GetLastError());
    return result;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    result.error = EISDIR;
    return result;
  }
  // A pipe's reads ignore the position asked for.
  if (GetFileType(h) == FILE_TYPE_PIPE) {
    CloseHandle(h);
    result.error = ESPIPE;
    return result;
  }
  result.file = reinterpret_cast<handle>(h);
  LARGE_INTEGER size;
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && GetFileSizeEx(h, &size)) {
    result.size = size.QuadPart;
  }
  result.id = identity_from(h);
  return result;
}

void close(handle file) noexcept {
  if (file != invalid_handle) CloseHandle(native(file));
}

identity identity_of(const char* name) {
  // No access asked for, and folders allowed: only the identity is read.
  const HANDLE h = CreateFileW(wide_name(name).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  const identity id = identity_from(h);
  CloseHandle(h);
  return id;
}

std::size_t read_at(handle file, void* data, std::size_t size, std::int64_t position, int& error) {
  auto* at = static_cast<unsigned char*>(data);
  std::size_t delivered = 0;
  while (delivered < size) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(position);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(position) >> 32);
    const std::size_t left = size - delivered;
    const DWORD ask = left > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(native(file), at + delivered, ask, &got, &where)) {
      if (GetLastError() != ERROR_HANDLE_EOF) error = error_number_of(GetLastError());
      break;
    }
    if (got == 0) break;
    delivered += got;
    position += got;
  }
  return delivered;
}

}  // namespace tesmor::system_file

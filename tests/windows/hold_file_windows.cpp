// A program that holds a file open as another program on Windows would (a viewer showing
// the image, an editor): the end-to-end tests start it through the launcher beside the
// Windows program under test, and run that program while the file is held.
//   tesmor_hold_file NAME SHARE
// opens NAME for reading with the share mode SHARE (0 shares nothing, 1 reading, 7 reading,
// writing and deletion), says "held" on standard output once it has it, and keeps it open
// until its standard input ends. Says "NAME: error N" and ends with status 1 when the open
// fails.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: tesmor_hold_file NAME SHARE\n", stderr);
    return 2;
  }
  const auto share = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  const HANDLE h = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::printf("%ls: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(h);
  return 0;
}

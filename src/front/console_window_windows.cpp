// Windows: the console's own count of the processes attached to it, and a read of standard
// input up to the end of the line.
#include <windows.h>

#include <cstdio>

#include "front/console_window.hpp"
#include "front/messages.hpp"

namespace tesmor {

bool window_closes_with_this_program() {
  // Room for two is enough to tell one process from several.
  DWORD processes[2];
  const DWORD count = GetConsoleProcessList(processes, 2);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  const bool input_is_console =
      input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
  return window_closes_with_program(count, input_is_console);
}

int explain_use_from_explorer() {
  front_messages::use_from_explorer();
  return 1;
}

void wait_before_window_closes() {
  if (!window_closes_with_this_program()) return;
  // Keys pressed while the files were converted do not close the window unread.
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
  front_messages::press_enter_to_close();
  for (int c = std::getchar(); c != EOF && c != '\n';) c = std::getchar();
}

}  // namespace tesmor

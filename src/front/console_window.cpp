/*
 * Tests two given facts alone; a process count of 0 gives false.
 */
#include "front/console_window.hpp"

namespace tesmor {

bool window_closes_with_program(unsigned long console_processes, bool input_is_console) {
  return console_processes == 1 && input_is_console;
}

}  // namespace tesmor

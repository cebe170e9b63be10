#include "front/console_window.hpp"

#include <gtest/gtest.h>

namespace tesmor {
namespace {

// A window waits only where Explorer gave the program a console of its own (a double click,
// files dropped on it) and Enter can reach it; cmd, PowerShell and a script share their
// console, and a redirected input never brings the Enter.
TEST(ConsoleWindowTest, WindowWaitsOnlyWhenItsConsoleHoldsTheProgramAloneAndTakesInput) {
  struct Case {
    const char* started;
    unsigned long console_processes;
    bool input_is_console;
    bool waits;
  } cases[] = {
      {"from Explorer, a double click or files dropped on it", 1, true, true},
      {"from Explorer, with standard input redirected by the starter", 1, false, false},
      {"from cmd or PowerShell", 2, true, false},
      {"from a batch file that cmd runs inside another cmd", 3, true, false},
      {"from cmd, with input redirected (tesmor < list)", 2, false, false},
      {"with no console at all (GetConsoleProcessList fails)", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.started);
    EXPECT_EQ(window_closes_with_program(c.console_processes, c.input_is_console), c.waits);
  }
}

}  // namespace
}  // namespace tesmor

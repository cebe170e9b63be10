// Windows: the arguments come as UTF-16 and go on as UTF-8, so that every name is opened and
// printed exactly as given, whatever the code pages of the system and the console. A console
// window opened for the program alone waits for Enter before it closes; opened by a double
// click, with nothing to convert, it shows every option and how to give the program files.
#include <string>
#include <vector>

#include "front/base/wide_names.hpp"
#include "front/console_window.hpp"
#include "front/file_loop.hpp"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(tesmor::utf8_text(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  pointers.push_back(nullptr);
  const int status = argc <= 1 && tesmor::window_closes_with_this_program()
                         ? tesmor::explain_use_from_explorer()
                         : tesmor::run_command_line(argc, pointers.data());
  tesmor::wait_before_window_closes();
  return status;
}

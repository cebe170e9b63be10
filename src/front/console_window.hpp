// The console window that Windows opens for a program started from Explorer (a double click,
// files dropped on it) closes as the program ends, taking its messages with it; such a
// window waits for Enter first.
#pragma once

namespace tesmor {

// Whether the run's console window closes when the program ends, so that it should wait:
// the console holds this process alone (console_processes, as GetConsoleProcessList counts
// them, is 1) and standard input is that console, so that Enter can reach it. Never from cmd,
// PowerShell or a script, whose console holds their process too, nor with standard input
// redirected.
bool window_closes_with_program(unsigned long console_processes, bool input_is_console);

// Windows only: whether window_closes_with_program holds for this process.
bool window_closes_with_this_program();

// Windows only: what a double click, which gives no arguments, prints in place of the usage,
// which would name the program by the whole path of the exe and leave out -T, --help and
// the way to give it files: every option, the program named tesmor, and that raw files are
// dropped on tesmor.exe or given to it in cmd. Returns the status of the usage, 1.
int explain_use_from_explorer();

// Windows only: when window_closes_with_program holds for this process, says "Press Enter to
// close this window." on standard error and waits for Enter.
void wait_before_window_closes();

}  // namespace tesmor

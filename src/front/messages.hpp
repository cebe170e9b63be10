// Every message that the command line and the file loop print, all on standard error but
// the answers to --help and --version, which go to standard output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "front/base/decoder_state.hpp"
#include "front/conversion.hpp"

namespace tesmor::front_messages {

// The usage text, on standard error for a command line without arguments.
void usage(const char* program_name);
// The usage text with every option, on standard output for --help.
void help(const char* program_name);
void version();  // "tesmor VERSION", on standard output
void requires_numeric_argument(char letter);
void requires_folder();  // -o without one
// Windows: the folder of -o holds a '"', which no name can.
void folder_name_holds_quote(const char* folder);
void unknown_option(char letter);
void unknown_option_dash();  // a lone "-"
void no_files();
void will_not_write_to_terminal();
// The run's own memory, before or between files, could not be had.
void out_of_memory_in_main();
// Windows, in a console window that closes with the program.
void press_enter_to_close();
// Windows, started by a double click: the --help text, naming the program "tesmor", and how to
// give it files, on standard error.
void use_from_explorer();

// Returns whether the whole line reached standard error: under -i it is the file's one product.
bool identified(const decoder_state& st);
void loading(const decoder_state& st);
void writing(const char* output_name);
// Windows: the input's name holds a '"', which no name can.
void file_name_holds_quote(const decoder_state& st);
void refusing_to_overwrite_input(const decoder_state& st);
// The output would be another input file of the run.
void refusing_to_overwrite_other_input(const decoder_state& st, const char* output_name);
// The output is a file that the run wrote for the earlier input.
void refusing_to_overwrite_output(const decoder_state& st, const char* output_name,
                                  const char* earlier_input);
// The longest message of a file's failure, with its NUL: a make and a model of 63 bytes each
// fit, and a format's name.
inline constexpr std::size_t file_message_size = 256;
// Writes the message of the file's failure (every error but none) into out, of
// file_message_size bytes: without the name in front and without a line end, as the library
// gives it; format names the format of a too_large, as its row of writer_options does.
// output_name is the output's for the failures of a write.
void file_message(const file_outcome& outcome, const decoder_state& st, const char* format,
                  const char* output_name, char* out);
// Writes the library's message of a null or unknown argument into out, of file_message_size
// bytes.
void bad_argument(const char* argument, char* out);
// Reports the file's failure: "name: message". The name is the input's, or an output's
// for a system error of the write.
void file_failed(const file_outcome& outcome, const decoder_state& st, const char* format,
                 const char* name, const char* output_name = nullptr);
// No temporary file for the output could be made in its folder (as given, empty for the
// current one): every name tried was taken. Its text without the output's name in front.
void no_temporary_name(const char* output_name, std::string_view folder);
std::string no_temporary_name_text(std::string_view folder);
// The system's report for the last failed operation on a named file: "name: reason".
void system_error(const char* name, int error_number);
// Returns the reason for an error number, in the same words on every system.
const char* error_text(int error_number);

}  // namespace tesmor::front_messages

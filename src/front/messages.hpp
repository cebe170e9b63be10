// Every message that the command line and the file loop print, all on standard error.
#pragma once

#include "front/decoder_state.hpp"

namespace tesmor::front_messages {

void usage(const char* program_name);
void requires_numeric_argument(char letter);
void unknown_option(char letter);
void unknown_option_dash();  // a lone "-"
void no_files();
void will_not_write_to_terminal();

void identified(const decoder_state& st);
void loading(const decoder_state& st);
void writing(const char* output_name);
void unexpected_end_of_file(const decoder_state& st);
void refusing_to_overwrite_input(const decoder_state& st);
void too_large_for_psd(const decoder_state& st);
// The system's report for the last failed operation on a named file: "name: reason".
void system_error(const char* name, int error_number);
// The reason for an error number, in the same words on every system.
const char* error_text(int error_number);

}  // namespace tesmor::front_messages

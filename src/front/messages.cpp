#include "front/messages.hpp"

#include <cstdio>
#include <cstring>

namespace tesmor::front_messages {

namespace {

// The usage text, one entry a line; line 5 names the program.
constexpr const char* usage_before_name[] = {
    "",
    "Tesmor channel output",
    "by the Tesmor developers",
    "",
};
constexpr const char* usage_after_name[] = {
    "",
    "Valid options:",
    "-i        Identify files but don't decode them",
    "-c        Write to standard output",
    "-v        Print verbose messages while decoding",
    "-b <num>  Set brightness (1.0 by default)",
    "-2        Write  8-bit PGM (default)",
    "-3        Write 16-bit PSD (Adobe Photoshop)",
    "-4        Write 16-bit PGM",
    "",
};

}  // namespace

void usage(std::FILE* to, const char* program_name) {
  for (const char* line : usage_before_name) std::fprintf(to, "%s\n", line);
  std::fprintf(to, "Usage:  %s [options] file1 file2 ...\n", program_name);
  for (const char* line : usage_after_name) std::fprintf(to, "%s\n", line);
}

// The build gives the project's version, so that it is written in one place.
void version() { std::fputs("tesmor " TESMOR_VERSION "\n", stdout); }

void requires_numeric_argument(char letter) {
  std::fprintf(stderr, "\"-%c\" requires a numeric argument.\n", letter);
}

void unknown_option(char letter) { std::fprintf(stderr, "Unknown option \"-%c\".\n", letter); }

void unknown_option_dash() { std::fputs("Unknown option \"-\".\n", stderr); }

void no_files() { std::fputs("No files to process.\n", stderr); }

void will_not_write_to_terminal() {
  std::fputs("Will not write an image to the terminal!\n", stderr);
}

bool identified(const decoder_state& st) {
  return std::fprintf(stderr, "%s is a %s %s image.\n", st.input_name, st.make, st.model) >= 0 &&
         std::fflush(stderr) == 0;
}

void loading(const decoder_state& st) {
  std::fprintf(stderr, "Loading %s %s image from %s...\n", st.make, st.model, st.input_name);
}

void writing(const char* output_name) {
  std::fprintf(stderr, "Writing data to %s...\n", output_name);
}

void unexpected_end_of_file(const decoder_state& st) {
  std::fprintf(stderr, "%s: unexpected end of file.\n", st.input_name);
}

void refusing_to_overwrite_input(const decoder_state& st) {
  std::fprintf(stderr, "%s: refusing to overwrite the input file.\n", st.input_name);
}

void refusing_to_overwrite_other_input(const decoder_state& st, const char* output_name) {
  std::fprintf(stderr, "%s: refusing to overwrite the input file %s.\n", st.input_name,
               output_name);
}

void too_large_for_psd(const decoder_state& st) {
  std::fprintf(stderr, "%s: image too large for a PSD document.\n", st.input_name);
}

void system_error(const char* name, int error_number) {
  std::fprintf(stderr, "%s: %s\n", name, std::strerror(error_number));
}

}  // namespace tesmor::front_messages

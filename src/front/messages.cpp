#include "front/messages.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "front/base/console.hpp"
#include "front/output_names.hpp"
#include "raw/messages.hpp"

namespace tesmor::front_messages {

namespace {

// The usage text, one entry a line; the Usage line names the program in place of its %s.
// --help prints the lines marked for it too, before the closing empty line.
struct usage_line {
  const char* text;
  bool help_only = false;
};
constexpr usage_line usage_lines[] = {
    {""},
    {"Tesmor channel output"},
    {"by the Tesmor developers"},
    {""},
    {"Usage:  %s [options] file1 file2 ..."},
    {""},
    {"Valid options:"},
    {"-i        Identify files but don't decode them"},
    {"-c        Write to standard output"},
    {"-v        Print verbose messages while decoding"},
    {"-b <num>  Set brightness (1.0 by default)"},
    {"-2        Write  8-bit PGM (default)"},
    {"-3        Write 16-bit PSD (Adobe Photoshop)"},
    {"-4        Write 16-bit PGM"},
    {"-T        Write TIFF instead of PGM", true},
    {"-o <dir>  Write the images into <dir>", true},
    {"-j <num>  Convert <num> files at a time (0: one per core)", true},
    {"--help    Print this text", true},
    {"--version Print the version", true},
    {"--        End the options", true},
    {""},
};

// Returns the usage text, with the --help lines when asked for.
std::string usage_text(const char* program_name, bool help) {
  std::string text;
  for (const usage_line& line : usage_lines) {
    if (line.help_only && !help) continue;
    std::string_view rest = line.text;
    if (const std::size_t name_at = rest.find("%s"); name_at != std::string_view::npos) {
      ((text += rest.substr(0, name_at)) += shown(program_name));
      rest.remove_prefix(name_at + 2);
    }
    (text += rest) += '\n';
  }
  return text;
}

// The system's reasons for a failure, worded as Linux words them, so that a message reads
// the same on every system: Windows' C library words some differently ("Filename too long")
// or not at all. These are the reasons that a failed open or write gives on Windows.
struct error_text_row {
  int number;
  const char* text;
};
constexpr error_text_row error_texts[] = {
    {ENOENT, "No such file or directory"},
    {EACCES, "Permission denied"},
    {EISDIR, "Is a directory"},
    {ENOTDIR, "Not a directory"},
    {ENAMETOOLONG, "File name too long"},
    {EROFS, "Read-only file system"},
    {ENOSPC, "No space left on device"},
    {EFBIG, "File too large"},
    {EPIPE, "Broken pipe"},
    {EIO, "Input/output error"},
    {EBADF, "Bad file descriptor"},
    {EINVAL, "Invalid argument"},
    {EEXIST, "File exists"},
    {EMFILE, "Too many open files"},
    {ENOMEM, "Cannot allocate memory"},
    {EBUSY, "Device or resource busy"},
    {ESPIPE, "Illegal seek"},
#ifdef _WIN32
    // A file that another program holds open: Windows' own words, which tell the user to
    // close it there, where "Permission denied" would send them to the permissions.
    {ETXTBSY, "The process cannot access the file because it is being used by another process."},
#endif
};

}  // namespace

const char* error_text(int error_number) {
  for (const error_text_row& row : error_texts) {
    if (row.number == error_number) return row.text;
  }
  return std::strerror(error_number);
}

void usage(const char* program_name) {
  print_message("%s", usage_text(program_name, false).c_str());
}

void help(const char* program_name) { std::fputs(usage_text(program_name, true).c_str(), stdout); }

// The build gives the project's version, so that it is written in one place.
void version() { std::fputs("tesmor " TESMOR_VERSION "\n", stdout); }

void requires_numeric_argument(char letter) {
  print_message("\"-%c\" requires a numeric argument.\n", letter);
}

void requires_folder() { print_message("\"-o\" requires a folder.\n"); }

void folder_name_holds_quote(const char* folder) {
  print_message("%s: a folder name cannot hold '\"'; leave out the '\\' before the closing quote\n",
                shown(folder).c_str());
}

void unknown_option(char letter) { print_message("Unknown option \"-%c\".\n", shown(letter)); }

void unknown_option_dash() { print_message("Unknown option \"-\".\n"); }

void no_files() { print_message("No files to process.\n"); }

void will_not_write_to_terminal() { print_message("Will not write an image to the terminal!\n"); }

void out_of_memory_in_main() { print_message("Out of memory in main()\n"); }

void press_enter_to_close() { print_message("Press Enter to close this window.\n"); }

void use_from_explorer() {
  const std::string text =
      usage_text("tesmor", true) +
      "Drop raw files onto tesmor.exe to convert them, or run tesmor from cmd.\n";
  print_message("%s", text.c_str());
}

bool identified(const decoder_state& st) {
  return print_message("%s is a %s %s image.\n", shown(st.input_name).c_str(),
                       shown(st.make).c_str(), shown(st.model).c_str());
}

void loading(const decoder_state& st) {
  print_message("Loading %s %s image from %s...\n", shown(st.make).c_str(), shown(st.model).c_str(),
                shown(st.input_name).c_str());
}

void writing(const char* output_name) {
  print_message("Writing data to %s...\n", shown(output_name).c_str());
}

void file_name_holds_quote(const decoder_state& st) {
  print_message("%s: a file name cannot hold '\"'; leave out the '\\' before the closing quote\n",
                shown(st.input_name).c_str());
}

void refusing_to_overwrite_input(const decoder_state& st) {
  print_message("%s: refusing to overwrite the input file.\n", shown(st.input_name).c_str());
}

void refusing_to_overwrite_other_input(const decoder_state& st, const char* output_name) {
  print_message("%s: refusing to overwrite the input file %s.\n", shown(st.input_name).c_str(),
                shown(output_name).c_str());
}

void refusing_to_overwrite_output(const decoder_state& st, const char* output_name,
                                  const char* earlier_input) {
  print_message("%s: refusing to overwrite %s, written for %s.\n", shown(st.input_name).c_str(),
                shown(output_name).c_str(), shown(earlier_input).c_str());
}

void file_message(const file_outcome& outcome, const decoder_state& st, const char* format,
                  const char* output_name, char* out) {
  constexpr std::size_t size = file_message_size;
  if (outcome.temporary_names_taken && output_name != nullptr) {
    std::snprintf(out, size, "%s", no_temporary_name_text(folder_part_of(output_name)).c_str());
    return;
  }
  switch (outcome.error) {
    case file_error::too_large: std::snprintf(out, size, "image too large for %s.", format); return;
    case file_error::out_of_memory:
      std::snprintf(out, size, "Out of memory in %s", outcome.place);
      return;
    case file_error::system_error:
      std::snprintf(out, size, "%s", error_text(outcome.system_error));
      return;
    default:
      if (!raw_messages::refusal(outcome.error, st, out, size)) out[0] = '\0';
      return;
  }
}

void bad_argument(const char* argument, char* out) {
  std::snprintf(out, file_message_size, "bad argument: %s.", argument);
}

void file_failed(const file_outcome& outcome, const decoder_state& st, const char* format,
                 const char* name, const char* output_name) {
  if (outcome.temporary_names_taken && output_name != nullptr) {
    // The name itself may well be free: the temporary names beside it are not.
    no_temporary_name(output_name, folder_part_of(output_name));
    return;
  }
  char text[file_message_size];
  file_message(outcome, st, format, output_name, text);
  // Memory may be short here: a name whose shown form cannot be had is printed as it is.
  try {
    print_message("%s: %s\n", shown(name).c_str(), text);
  } catch (const std::bad_alloc&) {
    print_message("%s: %s\n", name, text);
  }
}

std::string no_temporary_name_text(std::string_view folder) {
  const std::string shown_folder = folder.empty() ? std::string(".") : shown(folder);
  return "no temporary file could be made in " + shown_folder + ": every name tried is taken.";
}

void no_temporary_name(const char* output_name, std::string_view folder) {
  print_message("%s: %s\n", shown(output_name).c_str(), no_temporary_name_text(folder).c_str());
}

void system_error(const char* name, int error_number) {
  print_message("%s: %s\n", shown(name).c_str(), error_text(error_number));
}

}  // namespace tesmor::front_messages

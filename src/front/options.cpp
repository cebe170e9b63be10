#include "front/options.hpp"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "front/messages.hpp"
#include "front/system_io.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

constexpr const char* default_program_name = "tesmor";

bool begins_with_digit(const char* text) { return *text >= '0' && *text <= '9'; }

// Doubles from here up round to infinity as floats; below it, to FLT_MAX at most.
constexpr double float_overflow_edge = 0x1.ffffffp+127;

float narrow_to_float(double value) {
  if (value > FLT_MAX) return value >= float_overflow_edge ? INFINITY : FLT_MAX;
  return static_cast<float>(value);
}

// --help and --version answer on standard output. An answer that does not arrive fails the
// run, as a lost image does.
template <class Print>
early_exit answer(const run_settings& run, Print print) {
  errno = 0;
  print();
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return early_exit{0};
  front_messages::system_error(run.output_stream_name, errno != 0 ? errno : EIO);
  return early_exit{1};
}

}  // namespace

float parse_brightness(const char* text) {
  // strtod reads exactly the longest decimal prefix of a text that starts with a digit,
  // except that it would also take "0x..." as hexadecimal; here that reads as the 0 alone.
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 0.0f;
  return narrow_to_float(std::strtod(text, nullptr));
}

unsigned parse_jobs(const char* text) {
  unsigned jobs = 0;
  for (; begins_with_digit(text); ++text) {
    const auto digit = static_cast<unsigned>(*text - '0');
    if (jobs > (UINT_MAX - digit) / 10) return UINT_MAX;
    jobs = jobs * 10 + digit;
  }
  return jobs;
}

std::optional<early_exit> read_options(int argc, const char* const* argv, decoder_state& st,
                                       run_settings& run, int& first_file) {
  const bool named = argc >= 1 && argv[0] != nullptr && argv[0][0] != '\0';
  const char* const program_name = named ? argv[0] : default_program_name;
  if (argc <= 1) {
    front_messages::usage(program_name);
    return early_exit{1};
  }
  // The last writer letter decides, and -T, wherever it stands, its TIFF row where it has one.
  char writer_letter = writer_options[0].letter;
  bool tiff = false;
  // Past the last argument every look finds an empty text, which is neither an option
  // nor a number.
  const auto arg = [&](int i) { return i < argc ? argv[i] : ""; };

  const auto help = [&] { return answer(run, [&] { front_messages::help(program_name); }); };

  int cursor = 1;
  while (arg(cursor)[0] == '-' || system_io::asks_for_help(arg(cursor))) {
    const char* const word = arg(cursor);
    ++cursor;
    if (word[0] != '-') return help();  // the system's "/?"
    const char letter = word[1];
    if (letter == '-') {
      // The long forms are whole words; any other word is refused by its letter, '-'.
      if (word[2] == '\0') break;  // "--": every later argument is a file name
      if (std::strcmp(word, "--help") == 0) return help();
      if (std::strcmp(word, "--version") == 0) return answer(run, front_messages::version);
    }
    if (letter == '\0') {
      front_messages::unknown_option_dash();
      return early_exit{1};
    }
    if (letter == 'b' || letter == 'j') {
      if (!begins_with_digit(arg(cursor))) {
        front_messages::requires_numeric_argument(letter);
        return early_exit{1};
      }
      if (letter == 'b') {
        st.brightness = parse_brightness(arg(cursor));
      } else {
        run.jobs = parse_jobs(arg(cursor));
      }
      ++cursor;
      continue;
    }
    if (letter == 'o') {  // takes the next argument, whatever it is
      if (arg(cursor)[0] == '\0') {
        front_messages::requires_folder();
        return early_exit{1};
      }
      run.output_folder = arg(cursor);
      ++cursor;
      // The arguments that the quote took in are gone, whatever the run was to do.
      if (system_io::holds_quote_of_no_name(run.output_folder)) {
        front_messages::folder_name_holds_quote(run.output_folder);
        return early_exit{1};
      }
      continue;
    }
    switch (letter) {
      case 'i': run.identify_only = true; continue;
      case 'c': run.output_stream = stdout; continue;
      case 'v': st.verbose = true; continue;
      case 'T': tiff = true; continue;
      default: break;
    }
    if (writer_option_for(letter, false) == nullptr) {
      front_messages::unknown_option(letter);
      return early_exit{1};
    }
    writer_letter = letter;
  }
  run.output = writer_option_for(writer_letter, tiff);
  st.writer = run.output->writer;

  if (cursor >= argc) {
    front_messages::no_files();
    return early_exit{1};
  }
  if (run.output_stream != nullptr && system_io::is_terminal(run.output_stream)) {
    front_messages::will_not_write_to_terminal();
    return early_exit{1};
  }
  // The folder matters only where images are written by name.
  const bool written_by_name = !run.identify_only && run.output_stream == nullptr;
  if (written_by_name && run.output_folder[0] != '\0') {
    if (const int error = system_io::folder_error(run.output_folder); error != 0) {
      front_messages::system_error(run.output_folder, error);
      return early_exit{1};
    }
  }
  first_file = cursor;
  return std::nullopt;
}

}  // namespace tesmor

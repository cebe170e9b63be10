#include "front/options.hpp"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "front/messages.hpp"
#include "front/system_io.hpp"
#include "write/writers.hpp"

namespace tesmor {

namespace {

constexpr const char* default_program_name = "tesmor";

struct writer_option {
  char letter;
  writer_fn writer;
  const char* extension;
};

constexpr writer_option writer_options[] = {
    {'2', write_pgm8, ".pgm"},
    {'3', write_psd, ".psd"},
    {'4', write_pgm16, ".pgm"},
};

bool begins_with_digit(const char* text) { return *text >= '0' && *text <= '9'; }

// Doubles from here up round to infinity as floats; below it, to FLT_MAX at most.
constexpr double float_overflow_edge = 0x1.ffffffp+127;

float narrow_to_float(double value) {
  if (value > FLT_MAX) return value >= float_overflow_edge ? INFINITY : FLT_MAX;
  return static_cast<float>(value);
}

}  // namespace

float parse_brightness(const char* text) {
  // strtod reads exactly the longest decimal prefix of a text that starts with a digit,
  // except that it would also take "0x..." as hexadecimal; here that reads as the 0 alone.
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 0.0f;
  return narrow_to_float(std::strtod(text, nullptr));
}

std::optional<refusal> read_options(int argc, const char* const* argv, decoder_state& st,
                                    run_settings& run, int& first_file) {
  if (argc <= 1) {
    const bool named = argc == 1 && argv[0] != nullptr && argv[0][0] != '\0';
    front_messages::usage(named ? argv[0] : default_program_name);
    return refusal{1};
  }
  st.writer = writer_options[0].writer;
  run.output_extension = writer_options[0].extension;
  // Past the last argument every look finds an empty text, which is neither an option
  // nor a number.
  const auto arg = [&](int i) { return i < argc ? argv[i] : ""; };

  int cursor = 1;
  while (arg(cursor)[0] == '-') {
    const char letter = arg(cursor)[1];
    ++cursor;
    if (letter == '\0') {
      front_messages::unknown_option_dash();
      return refusal{1};
    }
    if (letter == 'b') {
      if (!begins_with_digit(arg(cursor))) {
        front_messages::requires_numeric_argument(letter);
        return refusal{1};
      }
      st.brightness = parse_brightness(arg(cursor));
      ++cursor;
      continue;
    }
    switch (letter) {
      case 'i': run.identify_only = true; continue;
      case 'c': run.output_stream = stdout; continue;
      case 'v': st.verbose = true; continue;
      default: break;
    }
    const writer_option* chosen = nullptr;
    for (const writer_option& option : writer_options) {
      if (option.letter == letter) chosen = &option;
    }
    if (chosen == nullptr) {
      front_messages::unknown_option(letter);
      return refusal{1};
    }
    st.writer = chosen->writer;
    run.output_extension = chosen->extension;
  }

  if (cursor >= argc) {
    front_messages::no_files();
    return refusal{1};
  }
  if (run.output_stream != nullptr && system_io::is_terminal(run.output_stream)) {
    front_messages::will_not_write_to_terminal();
    return refusal{1};
  }
  first_file = cursor;
  return std::nullopt;
}

}  // namespace tesmor

// The rows of writer_options as the tests and tools name them on the command line, so that a
// loop over every writer picks up a new row by itself.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "write/writers.hpp"

namespace tesmor::fixtures {

// Returns the command-line words that choose the row's writer: its letter, and -T for a TIFF
// row.
inline std::vector<std::string> writer_words(const writer_option& row) {
  std::vector<std::string> words = {std::string("-") + row.letter};
  if (row.tiff) words.emplace_back("-T");
  return words;
}

// Returns the words that choose the row's writer, followed by rest.
inline std::vector<std::string> with_writer(const writer_option& row,
                                            const std::vector<std::string>& rest) {
  std::vector<std::string> words = writer_words(row);
  words.insert(words.end(), rest.begin(), rest.end());
  return words;
}

// Returns the words that choose the row's writer as one text, to name a case.
inline std::string writer_name(const writer_option& row) {
  std::string name;
  for (const std::string& word : writer_words(row)) name += (name.empty() ? "" : " ") + word;
  return name;
}

// Returns the row that these words choose, as the command line would; throws if none does.
inline const writer_option& chosen_by(const std::vector<std::string>& words) {
  for (const writer_option& row : writer_options) {
    if (writer_words(row) == words) return row;
  }
  throw std::logic_error("no writer is chosen by " + words.front());
}
inline const writer_option& chosen_by(const std::string& word) {
  return chosen_by(std::vector<std::string>{word});
}

// Returns the output name that the row's writer gives an input of this stem (the input's
// name up to its last dot).
inline std::string output_of(const std::string& stem, const writer_option& row) {
  return stem + row.extension;
}

}  // namespace tesmor::fixtures

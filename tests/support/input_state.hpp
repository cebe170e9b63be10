// A decoder_state set up on a temporary file the way the file loop sets it up: input_file
// open for binary reading at the start of the file, file_size taken when it was opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "front/decoder_state.hpp"
#include "process.hpp"
#include "raf_builder.hpp"

namespace tesmor::fixtures {

class input_state {
 public:
  explicit input_state(const std::vector<std::uint8_t>& bytes, std::string name = "input.raf")
      : name_(std::move(name)) {
    const std::filesystem::path path = dir_ / name_;
    write_file(path, bytes);
    st.input_name = name_.c_str();
    st.input_file.reset(std::fopen(path.c_str(), "rb"));
    if (!st.input_file) throw std::runtime_error("cannot open " + path.string());
    st.file_size = static_cast<std::int64_t>(bytes.size());
  }
  input_state(const input_state&) = delete;
  input_state& operator=(const input_state&) = delete;

  std::FILE* file() const { return st.input_file.get(); }

 private:
  temp_dir dir_;
  std::string name_;

 public:
  // Declared last so that the stream is closed before the directory is removed.
  decoder_state st;
};

}  // namespace tesmor::fixtures

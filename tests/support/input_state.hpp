// A decoder_state set up on a temporary file the way a conversion sets it up: the input open
// at the start of the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "front/base/decoder_state.hpp"
#include "process.hpp"
#include "raf_builder.hpp"
#include "raw/input/raw_input.hpp"

namespace tesmor::fixtures {

class input_state {
 public:
  explicit input_state(const std::vector<std::uint8_t>& bytes, std::string name = "input.raf")
      : name_(std::move(name)), input_(create(dir_ / name_, bytes).c_str()) {
    if (input_.open_error() != 0) throw std::runtime_error("cannot open " + name_);
    st.input_name = name_.c_str();
    st.input_file = &input_;
  }
  input_state(const input_state&) = delete;
  input_state& operator=(const input_state&) = delete;

  raw_input& input() { return input_; }

 private:
  static std::string create(const std::filesystem::path& path,
                            const std::vector<std::uint8_t>& bytes) {
    write_file(path, bytes);
    return path.string();
  }

  temp_dir dir_;
  std::string name_;
  raw_input input_;  // closed before the directory is removed

 public:
  decoder_state st;
};

}  // namespace tesmor::fixtures

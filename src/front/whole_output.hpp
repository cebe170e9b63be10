// An output file that takes its name only when it is whole: the image goes into a new
// temporary file in the output's folder, which is renamed over the name once it was written
// and closed, and removed on every other way out, so that the file that had the name before
// stays as it was, also after a crash. Whatever the name leads to (a link, a FIFO, a file with
// other names) is replaced, never written through.
#pragma once

#include <cstdio>
#include <string>

#include "raw/input/system_file.hpp"

namespace tesmor {

class whole_output {
 public:
  // Creates the temporary file for name, with what the user set on a regular file of the name
  // (its permission bits, and its owner and group where the system allows); when that fails,
  // stream() is null and error() holds the reason, as an open of name for writing would give
  // it, or EEXIST when every temporary name tried was taken.
  // noted: the temporary file is noted for the program's signal handlers, which remove it when a
  // signal ends the run; the library, which handles no signals, notes nothing of the process's.
  explicit whole_output(const std::string& name, bool noted = true);
  ~whole_output();  // removes the temporary file unless it has taken the name
  whole_output(const whole_output&) = delete;
  whole_output& operator=(const whole_output&) = delete;

  std::FILE* stream() const { return stream_; }
  int error() const { return error_; }
  // Closes the file and gives it the name. Returns 0, or the error number of the close or the
  // rename, and then the temporary file is gone.
  int finish();
  // The identity of the file that has the name now, after finish.
  const system_file::identity& identity() const { return identity_; }

 private:
  void remove() noexcept;

  std::string name_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  int error_ = 0;
  bool noted_;
  int slot_ = -1;
  system_file::identity identity_;
};

}  // namespace tesmor

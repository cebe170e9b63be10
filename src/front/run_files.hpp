// The files of the run that no output may replace: its inputs, noted by identity before the
// first output is written, and the outputs it has written, each with the input it was
// written for. Every check of an output against them is made here. The files converted at
// once (-j) share one: the outputs are noted and looked up under a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "front/base/decoder_state.hpp"
#include "raw/input/system_file.hpp"

namespace tesmor {

class run_files {
 public:
  // Notes the file that name leads to now; a name that leads to no file is not kept, since
  // there is nothing there to lose. The first name of a file is the one kept.
  void add_input(const char* name);
  // Notes the stream that every image of the run goes to (-c), by the input it is, if any.
  void set_output_stream(const system_file::identity& id);
  // Notes the file that was just written whole for input_name, whose file is input_id.
  void add_output(const system_file::identity& id, const char* input_name,
                  const system_file::identity& input_id);

  // Returns the input, as given, whose file has this identity; null when none.
  const std::string* input_at(const system_file::identity& id) const;
  // An output that the run wrote, and the input it was written for.
  struct written {
    std::string input_name;  // as given
    system_file::identity input_id;
  };
  // Returns the output of this identity, as it was noted; nothing when the run wrote none.
  std::optional<written> output_at(const system_file::identity& id) const;
  // Returns the input, as given, that is the output stream as well; null when none is.
  const std::string* input_at_output_stream() const { return stream_input_; }

 private:
  struct key {
    std::uint64_t volume;
    std::uint64_t index;
    bool operator==(const key&) const = default;
  };
  struct key_hash {
    std::size_t operator()(const key& k) const noexcept;
  };
  static key key_of(const system_file::identity& id) { return {id.volume, id.index}; }
  // Maps, not lists: a run of ten thousand files asks them ten thousand times.
  std::unordered_map<key, std::string, key_hash> inputs_;
  std::unordered_map<key, written, key_hash> outputs_;
  mutable std::mutex outputs_lock_;
  const std::string* stream_input_ = nullptr;  // the input that the output stream is
};

// Returns whether the file's image may go to the output stream: not when that stream is an input of
// the run. A refusal is printed. Without files, nothing is known to refuse.
bool may_write_to_stream(const decoder_state& st, const run_files* files);

// Returns whether the file's image may be written to output_name, which would replace what the name
// leads to: not when that is the file's own input (input_id), another input of the run, or
// an output that the run wrote for another input file (for the same one it is written again). A
// refusal is printed. Without files, only the file's own input is protected.
bool may_write_to_file(const decoder_state& st, const run_files* files,
                       const system_file::identity& input_id, const std::string& output_name);

}  // namespace tesmor

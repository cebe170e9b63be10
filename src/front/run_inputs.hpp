// The files that the run's input arguments name, known by their identity, so that no output
// of the run replaces one of them, whichever input's output it would be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "raw/input/system_file.hpp"

namespace tesmor {

class run_inputs {
 public:
  // Notes the file that name leads to now; a name that leads to no file is not kept, since
  // there is nothing there to lose.
  void add(const char* name);
  // Returns whether the identity is that of one of the noted files.
  bool holds(const system_file::identity& id) const;

 private:
  struct key {
    std::uint64_t volume;
    std::uint64_t index;
    bool operator==(const key&) const = default;
  };
  struct key_hash {
    std::size_t operator()(const key& k) const noexcept;
  };
  // A set, not a list: a run of ten thousand files asks it ten thousand times.
  std::unordered_set<key, key_hash> files_;
};

}  // namespace tesmor

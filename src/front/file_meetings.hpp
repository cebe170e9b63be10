// Which files of a run may touch the same file, and so go in their order when several are
// converted at once. A file reads its input and replaces its output, each a name in a folder;
// two files meet where one of them replaces a name that the other reads or replaces, or that
// a name of the other leads to through a link.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tesmor {

// The earlier files that one file waits for: each of files is an earlier file, or the file's
// own index where there is none; with all, it waits for every earlier file, and every later
// one waits for it.
struct earlier_files {
  std::array<std::size_t, 3> files{};
  bool all = false;
};

// For each of the inputs, written into folder (empty: beside each input) with the extension,
// the earlier files it must wait for: the last before it whose input or output is in the
// place of its input, the same for its output, and the last one that waits for all. A file
// whose names cannot be placed for certain waits for all: a name that is a link as output, or
// as input one that leads to nothing; a folder part that leads to no folder.
std::vector<earlier_files> files_to_wait_for(const std::vector<std::string>& inputs,
                                             const char* folder, const char* extension);

}  // namespace tesmor

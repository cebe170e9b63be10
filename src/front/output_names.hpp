// How an output is named after its input.
#pragma once

#include <string>
#include <string_view>

namespace tesmor {

// Returns the output name of an input: with an empty folder, the input's folder part as given;
// otherwise folder, a separator unless it ends with one ('/', on Windows '\'), and the input's
// last component. The extension of the last component alone is replaced (a '.' in a folder
// part is not one), and a last component without '.' gets it appended: "raw.d/photo" gives
// "raw.d/photo.pgm". The last component follows the last '/', on Windows also the last '\' or
// a drive's ':'.
std::string output_name_for(std::string_view input_name, std::string_view folder,
                            const char* extension);

// Returns the folder part of a name as given: up to and including its last separator; empty when it
// has none.
std::string_view folder_part_of(std::string_view name);

}  // namespace tesmor

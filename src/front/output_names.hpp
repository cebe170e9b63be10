// Where the image of an input goes when it is written by name.
#pragma once

#include <string>
#include <string_view>

namespace tesmor {

// Returns the output name of an input: its last component with the extension replaced (the
// part from that component's last '.' on; appended when it has none), beside the input with
// its folder part as given when folder is empty, else in folder, joined by a '/' unless
// folder ends with a separator ('/', and on Windows '\' too).
std::string output_name_for(std::string_view input_name, std::string_view folder,
                            const char* extension);

}  // namespace tesmor

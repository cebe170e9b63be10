// The input files that the file-name arguments of the command line stand for. A POSIX shell
// expands wildcards before the program starts; on Windows neither cmd nor PowerShell does, and
// a console program expands them itself. One source file per platform implements it.
#pragma once

#include <string>
#include <vector>

namespace tesmor {

// The names, in order, that the arguments stand for. On Windows an argument with '*' or '?' in
// its last part stands for the names in its folder that match it, in the order that Explorer
// shows them (a.RAF B.raf C.raf, x9.raf x10.raf), each with the argument's folder part as given
// ("shots\*.raf" gives "shots\a.raf"); one that matches nothing stays as it is, and then fails
// as a name, and so do "/?" after the options and one that holds a '"'. Elsewhere every
// argument stands for itself.
std::vector<std::string> input_file_names(const char* const* arguments, int count);

}  // namespace tesmor

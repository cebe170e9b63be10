// Windows only: the error number, as Linux would give it, for an error of the system itself
// (GetLastError). The C library keeps its own number for a failed call, and loses the reason
// on the way for some (a full disk, a closed pipe, a folder where a file was to be written),
// so the program asks the system.
#pragma once

namespace tesmor {

// Returns the error number for a system error; EIO for one without a counterpart.
int error_number_of(unsigned long system_error);

}  // namespace tesmor

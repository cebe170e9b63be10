// How the writers hand their bytes to the output stream, which has no buffer of its own (the
// per-file conversion takes it away), and how the conversion learns whether that failed and
// why. One source file per platform implements it: on Windows the C library's write keeps no
// reason for a write that the system cut short (a volume that filled up), so the bytes go to
// the system there and its own error is kept.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tesmor {

// Writes size bytes to out, in as many system writes as it takes.
void write_output(std::FILE* out, const void* bytes, std::size_t size);

// Forgets every earlier failure, so that the next failed write leaves its own reason.
void forget_output_failures();
// Returns the error number of the first write to out that failed since forget_output_failures, or 0
// when none did.
int output_failure(std::FILE* out);

}  // namespace tesmor

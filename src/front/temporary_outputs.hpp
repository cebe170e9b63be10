// The temporary outputs being written, so that a signal that ends the run can remove them.
// Several may be written at once; every operation is safe in a signal handler and from
// several threads (a fixed table of slots, each claimed with an atomic state).
#pragma once

#include <cstddef>

namespace tesmor::temporary_outputs {

// Outputs written at once.
inline constexpr std::size_t slot_count = 64;

// Notes the path of a temporary output, which must stay as it is until it is forgotten.
// Returns its slot, or -1 when every slot is taken, and then a signal leaves the file behind.
int note(const char* path) noexcept;
// Forgets the path of the slot (-1: nothing), once its file is renamed or removed; from then
// on no signal handler reads it.
void forget(int slot) noexcept;
// Calls remove for every noted path, and keeps each from being forgotten and reused
// meanwhile: for a handler of a signal that ends the process.
void remove_all(void (*remove)(const char* path)) noexcept;

}  // namespace tesmor::temporary_outputs

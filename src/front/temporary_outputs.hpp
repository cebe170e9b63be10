// The temporary outputs being written, so that a signal that ends the run can remove them.
// Several may be written at once; every operation is safe in a signal handler and from
// several threads (a fixed table of slots, each claimed with an atomic state).
//
// A temporary output is made between begin_making and end_making: its path noted, then its
// file created. remove_all first marks the run as ending, so that no making begins any more,
// and waits for those begun to end; so every file made is noted by the time it looks at the
// slots, and none is made after it.
#pragma once

#include <cstddef>

namespace tesmor::temporary_outputs {

// Outputs written at once.
inline constexpr std::size_t slot_count = 64;

// Begins making a temporary output on this thread; once the run is ending, the thread waits
// here for the process to end instead. A signal handler that calls remove_all must not run on
// this thread until end_making (the caller keeps such signals from it meanwhile), and nothing
// in between may wait for what code that a handler interrupted may hold (a lock of the memory
// or of the streams): the handler waits for the making to end.
void begin_making() noexcept;
void end_making() noexcept;

// Notes the path of a temporary output, which must stay as it is until it is forgotten; only
// between begin_making and end_making, before the file is created. Returns its slot, or -1
// when every slot is taken, and then a signal leaves the file behind.
int note(const char* path) noexcept;
// Forgets the path of the slot (-1: nothing), once its file is renamed or removed; from then
// on no signal handler reads it. Once a handler is removing the file, the thread waits here
// for the process to end.
void forget(int slot) noexcept;
// Marks the run as ending, waits for every making begun to end, and calls remove for every
// noted path, keeping each from being forgotten and reused meanwhile: for a handler of a
// signal that ends the process, which ends it next. Returns false, having done nothing, when
// the run was ending already: the first caller is removing the files and ends the process.
bool remove_all(void (*remove)(const char* path)) noexcept;

}  // namespace tesmor::temporary_outputs

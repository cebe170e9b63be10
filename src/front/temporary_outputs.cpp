#include "front/temporary_outputs.hpp"

#include <atomic>
#include <chrono>
#include <thread>

namespace tesmor::temporary_outputs {

namespace {

enum state : int { free_slot, filling, noted, removing };

// The state says who may touch the path: its owner while noted, a handler once removing.
struct slot {
  std::atomic<int> state{free_slot};
  std::atomic<const char*> path{nullptr};
};

// Lock-free atomics are what a signal handler may touch.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);
slot slots[slot_count];

// Set once by the first remove_all. A making counts itself in makers before it reads ending,
// and remove_all sets ending before it reads makers (both in the one order of every
// sequentially consistent access): so either the making sees the run ending and makes
// nothing, or remove_all sees it counted and waits until it has ended, and then sees its slot
// noted.
std::atomic<bool> ending{false};
std::atomic<int> makers{0};

// The process ends by a signal on another thread.
[[noreturn]] void wait_for_the_end() noexcept {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

void begin_making() noexcept {
  makers.fetch_add(1);
  if (!ending.load()) return;
  makers.fetch_sub(1);
  wait_for_the_end();
}

void end_making() noexcept { makers.fetch_sub(1); }

int note(const char* path) noexcept {
  for (std::size_t i = 0; i < slot_count; ++i) {
    int expected = free_slot;
    if (!slots[i].state.compare_exchange_strong(expected, filling)) continue;
    slots[i].path.store(path);
    slots[i].state.store(noted, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void forget(int slot) noexcept {
  if (slot < 0) return;
  int expected = noted;
  if (slots[slot].state.compare_exchange_strong(expected, free_slot)) return;
  // A signal handler on another thread is removing the file and is about to end the process.
  wait_for_the_end();
}

bool remove_all(void (*remove)(const char* path)) noexcept {
  if (ending.exchange(true)) return false;
  // The makings begun run on other threads and end soon: none waits for anything.
  while (makers.load() != 0) std::this_thread::yield();
  // Every slot is free or noted now, and stays so but for owners forgetting theirs.
  for (slot& s : slots) {
    int expected = noted;
    if (s.state.compare_exchange_strong(expected, removing, std::memory_order_acquire)) {
      remove(s.path.load());
    }
  }
  return true;
}

}  // namespace tesmor::temporary_outputs

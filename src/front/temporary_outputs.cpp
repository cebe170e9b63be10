#include "front/temporary_outputs.hpp"

#include <atomic>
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
static_assert(std::atomic<const char*>::is_always_lock_free);
slot slots[slot_count];

}  // namespace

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
  for (;;) std::this_thread::yield();
}

void remove_all(void (*remove)(const char* path)) noexcept {
  for (slot& s : slots) {
    int expected = noted;
    if (s.state.compare_exchange_strong(expected, removing, std::memory_order_acquire)) {
      remove(s.path.load());
    }
  }
}

}  // namespace tesmor::temporary_outputs

#include "front/run_inputs.hpp"

#include <functional>

namespace tesmor {

void run_inputs::add(const char* name) {
  const system_file::identity id = system_file::identity_of(name);
  if (id.known) files_.insert({id.volume, id.index});
}

bool run_inputs::holds(const system_file::identity& id) const {
  return id.known && files_.contains({id.volume, id.index});
}

std::size_t run_inputs::key_hash::operator()(const key& k) const noexcept {
  // The index tells files apart; the volume mostly is the same for all of them.
  return std::hash<std::uint64_t>{}(k.index ^ (k.volume * 0x9E3779B97F4A7C15u));
}

}  // namespace tesmor

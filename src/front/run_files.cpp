/*
 * Decides whether an image may be written by comparing file identities (volume and index), so two
 * spellings of one file count as the same. The maps filled by the add functions answer the two
 * may_write checks, which print the refusal themselves. An unknown identity is neither stored nor
 * found.
 */
#include "front/run_files.hpp"

#include <functional>

#include "front/messages.hpp"

namespace tesmor {

void run_files::add_input(const char* name) {
  const system_file::identity id = system_file::identity_of(name);
  if (id.known) inputs_.try_emplace(key_of(id), name);
}

// Inputs must be added first, or the lookup finds nothing. The pointer stays valid as inputs_
// grows, since unordered_map does not move its elements on a rehash.
void run_files::set_output_stream(const system_file::identity& id) { stream_input_ = input_at(id); }

void run_files::add_output(const system_file::identity& id, const char* input_name,
                           const system_file::identity& input_id) {
  if (!id.known) return;
  const std::lock_guard lock(outputs_lock_);
  outputs_.insert_or_assign(key_of(id), written{input_name, input_id});
}

// Takes no lock, so add_input must not run while files are being converted.
const std::string* run_files::input_at(const system_file::identity& id) const {
  if (!id.known) return nullptr;
  const auto found = inputs_.find(key_of(id));
  return found == inputs_.end() ? nullptr : &found->second;
}

// Returns a copy, because another thread may reassign the entry once the lock is released.
std::optional<run_files::written> run_files::output_at(const system_file::identity& id) const {
  if (!id.known) return std::nullopt;
  const std::lock_guard lock(outputs_lock_);
  const auto found = outputs_.find(key_of(id));
  if (found == outputs_.end()) return std::nullopt;
  return found->second;
}

std::size_t run_files::key_hash::operator()(const key& k) const noexcept {
  // The index tells files apart; the volume mostly is the same for all of them.
  return std::hash<std::uint64_t>{}(k.index ^ (k.volume * 0x9E3779B97F4A7C15u));
}

bool may_write_to_stream(const decoder_state& st, const run_files* files) {
  const std::string* input = files != nullptr ? files->input_at_output_stream() : nullptr;
  if (input == nullptr) return true;
  // Every file is refused, so that nothing is appended to the input.
  if (files->input_at(system_file::identity_of(st.input_name)) == input) {
    // Equal pointers mean the same map entry, hence the same file, even if the names differ.
    front_messages::refusing_to_overwrite_input(st);
  } else {
    front_messages::refusing_to_overwrite_other_input(st, input->c_str());
  }
  return false;
}

bool may_write_to_file(const decoder_state& st, const run_files* files,
                       const system_file::identity& input_id, const std::string& output_name) {
  const system_file::identity output_id = system_file::identity_of(output_name.c_str());
  // The text test works without an identity: photo.pgm converted to PGM beside itself gets its own
  // name back.
  if (output_name == st.input_name || output_id.same_file_as(input_id)) {
    front_messages::refusing_to_overwrite_input(st);
    return false;
  }
  if (files == nullptr) return true;
  if (files->input_at(output_id) != nullptr) {
    front_messages::refusing_to_overwrite_other_input(st, output_name.c_str());
    return false;
  }
  const std::optional<run_files::written> earlier = files->output_at(output_id);
  // With -o out, a/x.raw and b/x.raw both give out/x.pgm; the second is refused once the first is
  // noted.
  if (earlier && !earlier->input_id.same_file_as(input_id)) {
    front_messages::refusing_to_overwrite_output(st, output_name.c_str(),
                                                 earlier->input_name.c_str());
    return false;
  }
  return true;
}

}  // namespace tesmor

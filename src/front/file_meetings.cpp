#include "front/file_meetings.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "front/output_names.hpp"
#include "front/system_io.hpp"
#include "raw/input/system_file.hpp"

namespace tesmor {

namespace {

// A name in a folder, the folder by its identity (whatever path reached it) and the name as
// the file systems compare it: with ASCII letters in lower case, since a memory card's file
// system, Windows and macOS ignore their case. Two names in one place may be one file.
struct place {
  std::uint64_t volume = 0;
  std::uint64_t folder = 0;
  std::string name;
  bool operator==(const place&) const = default;
};

struct place_hash {
  std::size_t operator()(const place& p) const noexcept {
    return std::hash<std::string>{}(p.name) ^
           std::hash<std::uint64_t>{}(p.folder * 0x9E3779B97F4A7C15u);
  }
};

std::string compared_name(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// The places of names, each folder looked up once.
class places {
 public:
  // The place of name; for an input whose last part is a link, the place that the link leads
  // to. Nothing when the place cannot be told for certain.
  std::optional<place> of(const std::string& name, bool is_input) {
    switch (system_io::kind_of(name.c_str())) {
      case system_io::name_kind::unknown: return std::nullopt;
      case system_io::name_kind::link: {
        // An output name that is a link is looked at through the link (does it lead to a
        // file of the run?) before the link is replaced. An input that leads nowhere may lead
        // to a file that an earlier one makes.
        if (!is_input) return std::nullopt;
        const std::string followed = system_io::followed_name(name.c_str());
        if (followed.empty() ||
            system_io::kind_of(followed.c_str()) != system_io::name_kind::plain) {
          return std::nullopt;
        }
        return in_folder(followed);
      }
      case system_io::name_kind::plain: break;
    }
    return in_folder(name);
  }

 private:
  std::optional<place> in_folder(const std::string& name) {
    const std::string_view folder_part = folder_part_of(name);
    std::string folder(folder_part);
    if (folder.empty() || folder.back() == ':') folder += '.';  // the current one (of a drive)
    auto [at, added] = folders_.try_emplace(folder);
    if (added && system_io::folder_error(folder.c_str()) == 0) {
      at->second = system_file::identity_of(folder.c_str());
    }
    if (!at->second.known) return std::nullopt;
    return place{at->second.volume, at->second.index,
                 compared_name(std::string_view(name).substr(folder_part.size()))};
  }

  std::unordered_map<std::string, system_file::identity> folders_;
};

}  // namespace

std::vector<earlier_files> files_to_wait_for(const std::vector<std::string>& inputs,
                                             const char* folder, const char* extension) {
  std::vector<earlier_files> waits(inputs.size());
  std::unordered_map<place, std::size_t, place_hash> last_at;
  places found;
  std::optional<std::size_t> last_waiting_for_all;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    earlier_files& w = waits[i];
    w.files.fill(i);
    if (last_waiting_for_all) w.files[2] = *last_waiting_for_all;
    std::array<std::optional<place>, 2> at = {
        found.of(inputs[i], true), found.of(output_name_for(inputs[i], folder, extension), false)};
    if (!at[0] || !at[1]) {
      w.all = true;
      last_waiting_for_all = i;
      continue;
    }
    for (std::size_t k = 0; k < at.size(); ++k) {
      const auto [it, added] = last_at.try_emplace(std::move(*at[k]), i);
      w.files[k] = it->second;
      it->second = i;
    }
  }
  return waits;
}

}  // namespace tesmor

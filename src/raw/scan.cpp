#include "raw/scan.hpp"

#include <cstring>
#include <unordered_set>

#include "raw/input/byte_order.hpp"
#include "raw/input/raw_input.hpp"

namespace tesmor {

namespace {

constexpr std::uint16_t short_type = 3;
constexpr std::int64_t entry_size = 12;

// Reads a line of at most 63 bytes at pos into field, as a 64-byte get-line would: up to
// and including a newline, NUL bytes copied like any other. A position outside the file,
// or one where nothing can be read, leaves the field as it was.
void read_text_field(raw_input& in, std::int64_t pos, char (&field)[64]) {
  if (pos < 0) return;
  in.seek(pos);
  char line[64];
  std::size_t n = 0;
  while (n < sizeof line - 1) {
    const int c = in.get();
    if (c < 0) break;
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0) return;
  line[n] = '\0';
  std::memcpy(field, line, n + 1);
}

}  // namespace

scan_work scan_tiff_directory(decoder_state& st, std::int64_t base) {
  scan_work work;
  raw_input& in = *st.input_file;
  in.seek(base);
  st.byte_order = read_u16(st);
  read_u16(st);  // the TIFF version, not checked

  std::unordered_set<std::int64_t> visited;
  std::int64_t entries_left = scan_limits::max_entries;
  for (int directories = 0; directories < scan_limits::max_directories; ++directories) {
    const std::int32_t offset = read_i32(st);
    if (offset == 0) return work;
    const std::int64_t pos = base + offset;
    if (pos < 0 || pos + 2 > in.size() || !visited.insert(pos).second) return work;
    in.seek(pos);
    ++work.directories;

    const std::uint16_t entries = read_u16(st);
    std::int64_t entry_pos = pos + 2;
    for (std::uint16_t i = 0; i < entries; ++i, entry_pos += entry_size) {
      if (entries_left-- == 0) return work;
      // Past the end every byte reads as 0xFF: the remaining entries carry tag 0xFFFF and
      // the next-directory offset reads as -1, which the input at its end gives as well.
      if (entry_pos >= in.size()) {
        in.seek(in.size());
        break;
      }
      ++work.entries;
      const std::uint16_t tag = read_u16(st);
      const std::uint16_t type = read_u16(st);
      const std::int32_t count = read_i32(st);
      std::int32_t value;
      if (type == short_type && count <= 2) {
        value = read_u16(st);
        read_u16(st);  // the other half of the value field
      } else {
        value = read_i32(st);
      }
      if (tag != make_tag && tag != model_tag) continue;
      read_text_field(in, base + value, tag == make_tag ? st.make : st.model);
      in.seek(entry_pos + entry_size);
    }
  }
  return work;
}

}  // namespace tesmor

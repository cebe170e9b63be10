#include "raw/identify.hpp"

#include <cstring>

#include "raw/cameras.hpp"
#include "raw/input/raw_input.hpp"
#include "raw/scan.hpp"

namespace tesmor {

namespace {

constexpr char raf_magic[] = "FUJIFILM";
constexpr std::size_t raf_magic_size = sizeof raf_magic - 1;

void trim_trailing_spaces(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

// A model that starts with the make loses the make and the one character after it,
// whatever that character is. A model that is the make alone becomes empty.
void remove_make_prefix(const char* make, char (&model)[64]) {
  const std::size_t n = std::strlen(make);
  if (std::strncmp(model, make, n) != 0) return;
  if (model[n] == '\0') {
    model[0] = '\0';
    return;
  }
  std::memmove(model, model + n + 1, sizeof model - (n + 1));
}

}  // namespace

std::int32_t read_u32_be_at(decoder_state& st, std::int64_t offset) {
  raw_input& in = *st.input_file;
  in.seek(offset);
  unsigned char b[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  if (in.read(b, sizeof b) != sizeof b) return -1;
  return static_cast<std::int32_t>(std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 |
                                   std::uint32_t{b[2]} << 8 | std::uint32_t{b[3]});
}

file_error identify_file(decoder_state& st) {
  st.make[0] = '\0';
  st.model[0] = '\0';
  st.data_offset = 0;

  raw_input& in = *st.input_file;
  char head[32];
  const std::size_t got = in.read(head, sizeof head);
  if (got >= raf_magic_size && std::memcmp(head, raf_magic, raf_magic_size) == 0) {
    // Without both header fields the file cannot be read as a RAF file at all.
    if (in.size() < raf_header_size) return file_error::unsupported_format;
    const std::int64_t preview = read_u32_be_at(st, raf_preview_field);
    scan_tiff_directory(st, preview + preview_tiff_offset);
    st.data_offset = read_u32_be_at(st, raf_data_field);
  }

  trim_trailing_spaces(st.make);
  trim_trailing_spaces(st.model);
  if (st.make[0] == '\0') return file_error::unsupported_format;
  remove_make_prefix(st.make, st.model);

  st.width = 0;
  st.height = 0;
  const camera* row = find_camera(st.model);
  if (row == nullptr) return file_error::unsupported_camera;
  const std::optional<std::int32_t> height = raster_height(*row, in.size(), st.data_offset);
  if (!height) {
    // A file of the camera cut before its first whole raw row ends early; only one with more
    // rows than any raster can have is beyond what is supported.
    const bool cut_short = row->set_height == 0 &&
                           (st.data_offset < 0 || in.size() - st.data_offset < s3pro_raw_row_bytes);
    return cut_short ? file_error::short_file : file_error::unsupported_camera;
  }
  st.width = row->width;
  st.height = *height;
  st.loader = row->loader;

  in.seek(st.data_offset);
  return file_error::none;
}

}  // namespace tesmor

// Writes the seed corpus of the fuzz target into a folder: a small file for every camera of
// the table in both byte orders, damaged headers, and directory chains that loop, point
// outside the file or claim more entries than the file holds. Files stay small (a few rows,
// or the larger layouts cut short) so that the fuzzer mutates them quickly.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "raf_builder.hpp"

namespace {

using namespace tesmor::fixtures;
using bytes_t = std::vector<std::uint8_t>;

void put_u32(bytes_t& b, std::size_t pos, std::uint32_t v, order o) {
  b = byte_layout(o, std::move(b)).u32_at(pos, v).data;
}

std::uint16_t ramp(int row, int col) {
  return static_cast<std::uint16_t>((row * 97 + col * 13) & 0x3FFF);
}

// Returns the end of a file name that says the byte order.
const char* suffix(order o) { return o == order::little ? "-ii" : "-mm"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output-folder\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const auto put = [&](const std::string& name, const bytes_t& b) { write_file(dir / name, b); };

  for (const order o : {order::little, order::big}) {
    // Every camera: the S3Pro whole with a few rows, the others cut a little way into their
    // samples, so that the loaders run over the missing rest.
    for (const camera_shape& shape : camera_shapes()) {
      std::string name = shape.model;
      for (char& c : name) c = c == ' ' ? '_' : c;
      raf_file f = raf_file::with_camera("FUJIFILM", shape.model);
      f.byte_order = o;
      if (shape.kind == layout::s3pro) {
        f = camera_file(shape, o, ramp, 3);
      } else {
        // The first raw samples only; for the S2Pro the cut lands inside the gap in front
        // of its first raw row.
        for (int i = 0; i < 2048; ++i) f.samples.push_back(ramp(i / 64, i % 64));
      }
      bytes_t b = f.bytes();
      b.resize(std::min(b.size(), std::size_t{shape.kind == layout::s3pro ? 1u << 20 : 4096u}));
      put(name + suffix(o), b);
    }
    // The S3Pro with no complete row, and cut in its third row.
    raf_file s3 = camera_file(shape_named("FinePix S3Pro"), o, ramp, 3);
    bytes_t b = s3.bytes();
    put(std::string("s3pro-no-rows") + suffix(o), bytes_t(b.begin(), b.begin() + 512 + 4000));
    put(std::string("s3pro-cut") + suffix(o), bytes_t(b.begin(), b.end() - 3000));

    // Chains: a cycle of two, a self-pointer, offsets past the end and before the start.
    raf_file two = raf_file::with_camera("FUJIFILM", "FinePix S3Pro");
    two.byte_order = o;
    two.directories.push_back({text_entry(272, "FinePix F810")});
    two.samples.assign(2 * 2176 * 2 + 8, 0x0123);
    bytes_t cycle = two.bytes();
    put_u32(cycle, next_directory_field(two, 1), 8, o);
    put(std::string("chain-cycle") + suffix(o), cycle);

    raf_file one = raf_file::with_camera("FUJIFILM", "FinePix S3Pro");
    one.byte_order = o;
    one.samples.assign(std::size_t{2} * 2176 * 2, 0x0F0F);
    for (const auto& [what, value] : {std::pair<const char*, std::uint32_t>{"self", 8},
                                      {"past-end", 0x7FFFFFF0u},
                                      {"negative", static_cast<std::uint32_t>(-1000)},
                                      {"min", 0x80000000u}}) {
      bytes_t c = one.bytes();
      put_u32(c, next_directory_field(one, 0), value, o);
      put(std::string("chain-") + what + suffix(o), c);
    }

    // A directory at the very end claiming 65535 entries.
    bytes_t tail = one.bytes();
    const std::size_t at = tail.size();
    tail.push_back(0xFF);
    tail.push_back(0xFF);
    put_u32(tail, next_directory_field(one, 0), static_cast<std::uint32_t>(at - tiff_base(one)), o);
    tail.resize(at + 2);
    put(std::string("chain-huge-count-at-end") + suffix(o), tail);

    // Entries of type 3 (short) with counts 1, 2 and 3, and texts with a newline or no end.
    raf_file typed = raf_file::with_camera("FUJIFILM", "FUJIFILM FinePix E550");
    typed.byte_order = o;
    typed.directories.push_back({{271, 3, 1, 400, {}}, {272, 3, 3, 420, {}}, {273, 4, 1, 0, {}}});
    typed.directories.push_back({text_entry(272, "FinePix F700\n"), text_entry(271, "FUJIFILM")});
    bytes_t t = typed.bytes();
    t.resize(std::min(t.size(), std::size_t{2048}));
    put(std::string("entry-types") + suffix(o), t);
  }

  // Headers: the magic alone, a header cut before the data position, not a RAF file at all.
  const bytes_t good = camera_file(shape_named("FinePix S3Pro"), order::little, ramp, 1).bytes();
  put("magic-only", bytes_t(good.begin(), good.begin() + 8));
  put("header-103", bytes_t(good.begin(), good.begin() + 103));
  put("header-104", bytes_t(good.begin(), good.begin() + 104));
  put("not-raf", bytes_t{'P', '5', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 0});
  raf_file same = raf_file::with_camera("FUJIFILM", "FUJIFILM");
  put("model-is-make", same.bytes());
  raf_file spaces = raf_file::with_camera("    ", "FinePix S5000");
  put("make-spaces", spaces.bytes());
  return 0;
}

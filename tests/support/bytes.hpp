// The one way the tests build bytes: the RAF files of the fixture generator, files laid out
// by hand (directory chains that loop or point outside the file, damaged headers, bare
// sample data) and the bytes that a converted image must hold. Integers go in the builder's
// byte order, or big-endian where a format fixes it, appended or placed at a position; the
// buffer grows with zero bytes wherever a position lies beyond its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesmor::fixtures {

enum class order { little, big };

class byte_layout {
 public:
  explicit byte_layout(order o, std::vector<std::uint8_t> start = {})
      : data(std::move(start)), order_(o) {}
  std::vector<std::uint8_t> data;

  // Appended at the end.
  byte_layout& u8(std::uint32_t v) {
    data.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  byte_layout& u16(std::uint32_t v) { return u16_at(data.size(), v); }
  byte_layout& u32(std::uint32_t v) { return u32_at(data.size(), v); }
  // The bytes of text as given; no terminator is added.
  byte_layout& text(std::string_view text) { return text_at(data.size(), text); }

  // Placed at pos.
  byte_layout& u16_at(std::size_t pos, std::uint32_t v) { return put(pos, v, 2, order_); }
  byte_layout& u32_at(std::size_t pos, std::uint32_t v) { return put(pos, v, 4, order_); }
  byte_layout& be16_at(std::size_t pos, std::uint32_t v) { return put(pos, v, 2, order::big); }
  byte_layout& be32_at(std::size_t pos, std::uint32_t v) { return put(pos, v, 4, order::big); }
  byte_layout& text_at(std::size_t pos, std::string_view text) {
    reach(pos + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      data[pos + i] = static_cast<std::uint8_t>(text[i]);
    }
    return *this;
  }

  // Zero bytes up to size; a longer buffer keeps its bytes.
  byte_layout& pad_to(std::size_t size) {
    reach(size);
    return *this;
  }
  byte_layout& resize(std::size_t size) {
    data.resize(size, 0);
    return *this;
  }

  // The bytes as a string, for comparison with a file or a stream read as text.
  std::string str() const { return {data.begin(), data.end()}; }

 private:
  void reach(std::size_t size) {
    if (data.size() < size) data.resize(size, 0);
  }
  byte_layout& put(std::size_t pos, std::uint32_t v, std::size_t width, order o) {
    reach(pos + width);
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t shift = 8 * (o == order::little ? i : width - 1 - i);
      data[pos + i] = static_cast<std::uint8_t>(v >> shift);
    }
    return *this;
  }

  order order_;
};

// The big-endian number of two or four bytes at pos of a byte string or vector.
template <class Bytes>
std::uint32_t be16_in(const Bytes& b, std::size_t pos) {
  return std::uint32_t{static_cast<std::uint8_t>(b.at(pos))} << 8 |
         static_cast<std::uint8_t>(b.at(pos + 1));
}
template <class Bytes>
std::uint32_t be32_in(const Bytes& b, std::size_t pos) {
  return be16_in(b, pos) << 16 | be16_in(b, pos + 2);
}

}  // namespace tesmor::fixtures

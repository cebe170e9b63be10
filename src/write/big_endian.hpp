// Numbers of the file headers, most significant byte first, so that a header has the same
// bytes on every host.
#pragma once

#include <cstdint>

namespace tesmor {

inline void put_be16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

inline void put_be32(unsigned char* p, std::uint32_t v) {
  put_be16(p, v >> 16);
  put_be16(p + 2, v);
}

}  // namespace tesmor

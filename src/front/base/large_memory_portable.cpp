// Where the system offers no huge pages to ask for: the C library's zero-filled allocation.
#include <cstdlib>

#include "front/base/kept_buffer.hpp"

namespace tesmor {

void* allocate_large(std::size_t bytes) noexcept { return std::calloc(bytes, 1); }

void free_large(void* data, std::size_t) noexcept { std::free(data); }

}  // namespace tesmor

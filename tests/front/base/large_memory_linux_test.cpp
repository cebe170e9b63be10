#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "front/base/kept_buffer.hpp"

namespace tesmor {
namespace {

constexpr std::size_t mib = std::size_t{1} << 20;
constexpr std::size_t kib = std::size_t{1} << 10;

std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// How many pages of [start, start + bytes) are mapped; mincore fails on a range that holds
// an unmapped page, so each page is asked about alone.
std::size_t mapped_pages(const unsigned char* start, std::size_t bytes) {
  std::size_t mapped = 0;
  unsigned char resident = 0;
  for (std::size_t at = 0; at < bytes; at += page_size()) {
    void* page = const_cast<unsigned char*>(start + at);
    if (mincore(page, page_size(), &resident) == 0) {
      ++mapped;
    } else {
      EXPECT_EQ(errno, ENOMEM);
    }
  }
  return mapped;
}

// A buffer of several MiB is a mapping of its own that starts on a 2 MiB boundary and ends at
// a whole small page, or at a whole huge page when the buffer fills at least three quarters
// of its last one. Giving it back must unmap exactly that: a length too short leaves part of
// it mapped for the rest of the run, one too long unmaps whatever lies next to it.
TEST(LargeMemoryTest, FreeUnmapsExactlyWhatWasMapped) {
  if (page_size() != 4 * kib) GTEST_SKIP() << "the lengths below are in pages of 4 KiB";
  struct Case {
    const char* what;
    std::size_t bytes;
    std::size_t mapped;  // the mapping's length
  };
  const Case cases[] = {
      {"the last huge page filled to three quarters is mapped whole", 6 * mib + 1536 * kib,
       8 * mib},
      {"the last huge page nearly full", 8 * mib - 1, 8 * mib},
      {"a short tail ends at its small page", 6 * mib + 100 * kib + 1, 6 * mib + 104 * kib},
      {"just below three quarters", 6 * mib + 1536 * kib - 4 * kib, 6 * mib + 1532 * kib},
      {"whole huge pages", 4 * mib, 4 * mib},
      {"the least size that is mapped", 2 * mib, 2 * mib},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* const data = static_cast<unsigned char*>(allocate_large(c.bytes));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % (2 * mib), 0u);
    EXPECT_EQ(mapped_pages(data, c.mapped), c.mapped / page_size());
    // A page of someone else's right behind the mapping: the address must be free for it.
    void* const neighbour = mmap(data + c.mapped, page_size(), PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(neighbour, MAP_FAILED);
    EXPECT_EQ(neighbour, data + c.mapped) << "the mapping is longer than it should be";

    free_large(data, c.bytes);
    EXPECT_EQ(mapped_pages(data, c.mapped), 0u);
    EXPECT_EQ(mapped_pages(static_cast<unsigned char*>(neighbour), page_size()), 1u);
    munmap(neighbour, page_size());
  }
}

}  // namespace
}  // namespace tesmor

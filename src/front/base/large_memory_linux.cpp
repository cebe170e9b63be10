// Linux: a buffer of several MiB is mapped on a 2 MiB boundary and marked for transparent
// huge pages, so that its first touch costs one fault per 2 MiB instead of one per 4 KiB.
// Where the kernel has them off, or cannot find a huge page, it quietly uses small ones.
// Its gain: docs/performance.md, What each mechanism buys, "huge-page mapping on Linux".
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "front/base/kept_buffer.hpp"

namespace tesmor {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t round_up(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

// The mapping's own length: whole small pages, and a whole last huge page when the buffer
// fills at least three quarters of it. A huge page is used only where the mapping holds all
// of it, so a 6.1 MiB raster would otherwise take about 500 small faults for its tail; the
// quarter that may stay untouched is far inside the 2 MiB that the memory bound allows.
std::size_t mapped_length(std::size_t bytes) {
  const std::size_t length = round_up(bytes, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
  const std::size_t tail = length % huge_page;
  return tail != 0 && huge_page - tail <= huge_page / 4 ? round_up(length, huge_page) : length;
}

}  // namespace

void* allocate_large(std::size_t bytes) noexcept {
  if (bytes < huge_page) return std::calloc(bytes, 1);
  const std::size_t length = mapped_length(bytes);
  // Room to move the start to a huge-page boundary; what lies before and after goes back.
  void* area =
      mmap(nullptr, length + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  auto* const base = static_cast<unsigned char*>(area);
  const std::size_t lead =
      (huge_page - reinterpret_cast<std::uintptr_t>(area) % huge_page) % huge_page;
  unsigned char* const data = base + lead;
  if (lead > 0) munmap(base, lead);
  munmap(data + length, huge_page - lead);
  madvise(data, length, MADV_HUGEPAGE);  // advice only: without it the pages are small
  return data;
}

void free_large(void* data, std::size_t bytes) noexcept {
  if (bytes < huge_page) {
    std::free(data);
    return;
  }
  munmap(data, mapped_length(bytes));
}

}  // namespace tesmor

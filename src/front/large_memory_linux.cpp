// Linux: a buffer of several MiB is mapped on a 2 MiB boundary and marked for transparent
// huge pages, so that its first touch costs one fault per 2 MiB instead of one per 4 KiB.
// Where the kernel has them off, or cannot find a huge page, it quietly uses small ones.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "front/kept_buffer.hpp"

namespace tesmor {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

// The mapping's own length: whole small pages.
std::size_t mapped_length(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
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

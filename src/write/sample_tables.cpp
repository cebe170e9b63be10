/*
 * Constructs the tables in lent memory or in the caller's buffer, which must outlive the returned
 * reference.
 */
#include <new>

#include "front/base/kept_buffer.hpp"
#include "write/sample_levels.hpp"

namespace tesmor {

sample_tables& take_sample_tables(decoder_state& st, kept_buffer& own) {
  kept_buffer& memory = st.writer_memory != nullptr ? *st.writer_memory : own;
  void* bytes = memory.take(sizeof(sample_tables));
  out_of_memory(bytes, out_of_memory_in::main);
  return *new (bytes) sample_tables;
}

}  // namespace tesmor

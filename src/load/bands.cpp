/*
 * Chooses the band description that belongs to the loader set in the record.
 */
#include "load/loaders.hpp"

namespace tesmor {

load_bands bands_of(const decoder_state& st) {
  if (st.loader == load_s3pro) return s3pro_bands(st);
  if (st.loader == load_interleaved_rows) return interleaved_bands(st);
  return {0, 0};
}

}  // namespace tesmor

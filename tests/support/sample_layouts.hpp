// Where the green raster of each supported camera lies among its raw samples: the one
// description that the fixture generator builds files by and that the loader and limits
// tests check rasters against. Its sizes come from the loaders' side (load/layouts.hpp),
// and each camera of the table gets the layout of its loader (camera_shapes in
// raf_builder.hpp), so that it follows both; the positions themselves are pinned by
// hand-worked numbers in tests/load/layouts_test.cpp, since every other test that uses them
// shares them.
#pragma once

#include <cstddef>
#include <stdexcept>

#include "load/layouts.hpp"
#include "load/loaders.hpp"

namespace tesmor::fixtures {

// The layouts of raw samples, one for each loader.
enum class layout { s2pro, s3pro, interleaved };

// A width x height raster taken from raw_rows raw rows of raw_row samples each, the first of
// them skip samples behind the sample position.
struct sample_layout {
  layout kind;
  std::size_t width, height;
  std::size_t skip;
  std::size_t raw_row;
  std::size_t raw_rows;

  // A sample by its raw row and its place in that row.
  struct place {
    std::size_t raw_row, sample;
  };

  // Where raster sample (row, col) comes from:
  //   S2Pro: raw row r is raster column width - 1 - r, its odd samples going down the rows;
  //   S3Pro: the odd samples of raw row r, two for every column, are raster row r;
  //   interleaved: the odd-numbered raw rows are the raster rows, the others are passed over.
  place source(std::size_t row, std::size_t col) const {
    switch (kind) {
      case layout::s2pro: return {width - 1 - col, 2 * row + 1};
      case layout::s3pro: return {row, 2 * col + 1};
      case layout::interleaved: return {2 * row + 1, col};
    }
    throw std::logic_error("no such layout");
  }
  // Where a sample lies in the sample data, counted in samples from the sample position.
  std::size_t index(place p) const { return skip + p.raw_row * raw_row + p.sample; }
  std::size_t index(std::size_t row, std::size_t col) const { return index(source(row, col)); }
  // Every sample that the loader reads, the skipped ones included.
  std::size_t sample_count() const { return skip + raw_row * raw_rows; }
};

inline sample_layout layout_of(layout kind, std::size_t width, std::size_t height) {
  constexpr auto s2pro_gap = static_cast<std::size_t>(s2pro_gap_bytes / 2);
  constexpr auto s3pro_per_column = static_cast<std::size_t>(s3pro_samples_per_column);
  switch (kind) {
    case layout::s2pro: return {kind, width, height, s2pro_gap, s2pro_raw_row_samples, width};
    case layout::s3pro: return {kind, width, height, 0, s3pro_per_column * width, height};
    case layout::interleaved: return {kind, width, height, 0, width, 2 * height};
  }
  throw std::logic_error("no such layout");
}

// The loader that reads each layout; a camera's loader in the table gives its layout.
struct layout_loader {
  layout kind;
  loader_fn loader;
  const char* name;
};
inline constexpr layout_loader layout_loaders[] = {
    {layout::s2pro, load_s2pro, "s2pro"},
    {layout::s3pro, load_s3pro, "s3pro"},
    {layout::interleaved, load_interleaved_rows, "interleaved"},
};

inline const layout_loader& loader_of(layout kind) {
  for (const layout_loader& l : layout_loaders) {
    if (l.kind == kind) return l;
  }
  throw std::logic_error("no loader for this layout");
}

// The layout that a loader of the camera table reads.
inline layout layout_read_by(loader_fn loader) {
  for (const layout_loader& l : layout_loaders) {
    if (l.loader == loader) return l.kind;
  }
  throw std::logic_error("a loader of the camera table reads no layout known here");
}

}  // namespace tesmor::fixtures

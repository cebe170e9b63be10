#include "raw/cameras.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace tesmor {
namespace {

TEST(CamerasTest, OnlyTheWholeTextInItsOwnCaseMatches) {
  for (const char* model :
       {"", "FinePix", "FinePix S2Pro", "FinePixS2Pro ", "FinePixS2Pr", "finepixs2pro",
        "FinePix S3PRO", "FinePix S5000\n", "FinePix S20Pro2", " FinePix F700"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(model)));
    EXPECT_EQ(find_camera(model), nullptr);
  }
}

// The S3Pro's height follows from the bytes that the file holds behind the sample position,
// in 64 bits, up to sizes that no test can write: one row for every whole 8704-byte raw row;
// no raster without a whole raw row, for a sample position before the start of the file, or
// for a height beyond 32 bits.
TEST(CamerasTest, S3ProHeightHoldsIn64BitsAndRefusesWhatNoRasterCanBe) {
  struct Case {
    std::int64_t file_size;
    std::int32_t data_offset;
    std::optional<std::int32_t> height;
  };
  constexpr std::int64_t half_row = 4352;
  const Case cases[] = {
      {2048 + 1000 * 8704, 2048, 1000},
      {2048 + 8704 + 8703, 2048, 1},
      {2048 + 8704, 2048, 1},
      {2048 + 8703, 2048, std::nullopt},
      {2048 + 4352, 2048, std::nullopt},
      {2048 + 4351, 2048, std::nullopt},
      {2048, 2048, std::nullopt},
      {100, 8804, std::nullopt},
      {19456, -1, std::nullopt},
      {19456, INT32_MIN + 16, std::nullopt},
      {INT64_MAX / 2, INT32_MIN, std::nullopt},
      {half_row * (2 * std::int64_t{INT32_MAX} + 1), 0, INT32_MAX},
      {half_row * 2 * (std::int64_t{INT32_MAX} + 1), 0, std::nullopt},
      {INT64_MAX / 2, 0, std::nullopt},
  };
  const camera& s3pro = camera_named("FinePix S3Pro");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file_size << " bytes, samples at " << c.data_offset);
    EXPECT_EQ(raster_height(s3pro, c.file_size, c.data_offset), c.height);
  }
  // Every other camera has its height set, whatever the file holds.
  EXPECT_EQ(raster_height(camera_named("FinePix F700"), 0, INT32_MIN), 1084);
}

}  // namespace
}  // namespace tesmor

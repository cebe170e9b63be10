#include "raw/cameras.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "load/loaders.hpp"

namespace tesmor {
namespace {

TEST(CamerasTest, TableHoldsTheEightModelsInLookUpOrder) {
  struct Row {
    const char* model;
    std::int32_t set_height;  // 0: from the file size
    std::int32_t width;
    loader_fn loader;
  };
  const Row expected[] = {
      {"FinePixS2Pro", 2880, 2144, load_s2pro},
      {"FinePix S3Pro", 0, 2176, load_s3pro},
      {"FinePix S5000", 2156, 1472, load_interleaved_rows},
      {"FinePix S7000", 3080, 2048, load_interleaved_rows},
      {"FinePix E550", 3080, 2048, load_interleaved_rows},
      {"FinePix F810", 3080, 2048, load_interleaved_rows},
      {"FinePix F700", 2168, 2944, load_interleaved_rows},
      {"FinePix S20Pro", 2168, 2944, load_interleaved_rows},
  };
  const auto table = camera_table();
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(expected[i].model);
    EXPECT_STREQ(table[i].model, expected[i].model);
    EXPECT_EQ(table[i].set_height, expected[i].set_height);
    EXPECT_EQ(table[i].width, expected[i].width);
    EXPECT_EQ(table[i].loader, expected[i].loader);
    EXPECT_EQ(find_camera(expected[i].model), &table[i]);
  }
}

TEST(CamerasTest, OnlyTheWholeTextInItsOwnCaseMatches) {
  for (const char* model :
       {"", "FinePix", "FinePix S2Pro", "FinePixS2Pro ", "FinePixS2Pr", "finepixs2pro",
        "FinePix S3PRO", "FinePix S5000\n", "FinePix S20Pro2", " FinePix F700"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(model)));
    EXPECT_EQ(find_camera(model), nullptr);
  }
}

}  // namespace
}  // namespace tesmor

/*
 * Runs the program without arguments, expecting failure and a usage text.
 */
#include <gtest/gtest.h>

#include "process.hpp"

namespace tesmor::fixtures {
namespace {

TEST(CommandLineTest, NoArgumentsPrintsUsageAndFails) {
  const run_result r = run_tesmor({});
  EXPECT_EQ(r.exit_status, 1);
  // Found anywhere in the error text, so lines around it may vary.
  EXPECT_NE(r.err.find("Usage:  "), std::string::npos);
}

}  // namespace
}  // namespace tesmor::fixtures

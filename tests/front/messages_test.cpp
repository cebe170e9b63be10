// The texts of the messages that come from the system.
#include "front/messages.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tesmor::front_messages {
namespace {

// The program words a system error in its own table, the same on every system; here it must
// read exactly as Linux's C library words it.
TEST(MessagesTest, ErrorTextsAreTheWordsOfLinux) {
  for (int error_number = 1; error_number < 134; ++error_number) {
    SCOPED_TRACE(error_number);
    // strerror may give its texts in one buffer, which the next call fills anew.
    const std::string ours = error_text(error_number);
    EXPECT_EQ(ours, std::strerror(error_number));
  }
}

}  // namespace
}  // namespace tesmor::front_messages

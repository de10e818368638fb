/*
 * Checks that tokens are 64 lower-case hexadecimal digits with no repeat across 200 draws, and how
 * the comparison treats a last-byte difference, unequal lengths and two empty strings.
 */
#include "core/security/token.h"

#include <gtest/gtest.h>

#include <set>

using namespace domelia::security;

TEST(Token, Is64LowerHexAndUnpredictable) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto t = new_token();
    ASSERT_EQ(t.size(), 64u);
    for (char c : t) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << t;
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Token, ConstantTimeEqual) {
  EXPECT_TRUE(constant_time_equal("abc", "abc"));
  EXPECT_FALSE(constant_time_equal("abc", "abd"));
  EXPECT_FALSE(constant_time_equal("abc", "abcd"));
  EXPECT_FALSE(constant_time_equal("", "a"));
  EXPECT_TRUE(constant_time_equal("", ""));
}

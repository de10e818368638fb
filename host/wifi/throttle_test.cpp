/*
 * Tests the LoginThrottle brake: when it starts blocking, how the block doubles up to the cap,
 * which keys it counts per, how a success resets it, how minutes are rounded up, and how the table
 * stays bounded.
 */
#include "host/wifi/throttle.h"

#include <gtest/gtest.h>

namespace domelia::wifi {
namespace {

constexpr std::uint64_t kMinute = 60000;

TEST(LoginThrottle, BlocksAfterFiveFailuresAndDoublesUpToFifteenMinutes) {
  LoginThrottle t;
  std::uint64_t now = 1000000;
  for (int i = 0; i < 4; ++i) {
    t.record_failure("awa", "192.168.1.20", now);
    // Four failures stay under the threshold of five, so none of them blocks.
    EXPECT_FALSE(t.blocked_minutes("awa", "192.168.1.20", now)) << "failure " << i + 1;
  }
  // Each further failure, made once the previous block is over, doubles the block.
  const std::uint64_t expected_minutes[] = {1, 2, 4, 8, 15, 15};
  for (std::uint64_t minutes : expected_minutes) {
    t.record_failure("awa", "192.168.1.20", now);
    EXPECT_EQ(t.blocked_minutes("awa", "192.168.1.20", now), minutes);
    // The block still holds one millisecond before it ends.
    EXPECT_TRUE(t.blocked_minutes("awa", "192.168.1.20", now + minutes * kMinute - 1));
    now += minutes * kMinute;
    // Time moves exactly to the end of each block, so the next failure doubles the previous block;
    // 15 appears twice because of the cap.
    EXPECT_FALSE(t.blocked_minutes("awa", "192.168.1.20", now));
  }
}

TEST(LoginThrottle, CountsPerIdentifiantAndAddressAndSuccessResets) {
  LoginThrottle t;
  for (int i = 0; i < 5; ++i) t.record_failure("awa", "192.168.1.20", 0);
  // Only the pair that failed is blocked. The account's five failures do not block awa from
  // another address, so this test relies on the account threshold being above five.
  EXPECT_TRUE(t.blocked_minutes("awa", "192.168.1.20", 0));
  EXPECT_FALSE(t.blocked_minutes("awa", "192.168.1.21", 0));
  EXPECT_FALSE(t.blocked_minutes("kofi", "192.168.1.20", 0));

  t.record_success("awa", "192.168.1.20");
  EXPECT_FALSE(t.blocked_minutes("awa", "192.168.1.20", 0));
  for (int i = 0; i < 4; ++i) t.record_failure("awa", "192.168.1.20", 0);
  // After the reset, four new failures stay under the threshold.
  EXPECT_FALSE(t.blocked_minutes("awa", "192.168.1.20", 0)) << "the count starts again after a success";
}

TEST(LoginThrottle, MessageRoundsMinutesUpAndTableStaysBounded) {
  LoginThrottle t;
  for (int i = 0; i < 5; ++i) t.record_failure("awa", "10.0.0.2", 0);
  // One millisecond left still rounds up to one minute.
  EXPECT_EQ(t.blocked_minutes("awa", "10.0.0.2", 59999), 1u);
  EXPECT_EQ(LoginThrottle::message(3), "Trop de tentatives de connexion : réessayez dans 3 minute(s).");

  // Each failure comes from a new address at a later time, which forces evictions once the table
  // is full.
  for (std::size_t i = 0; i < net::limits::kThrottleEntries + 50; ++i) t.record_failure("x", std::to_string(i), 10 + i);
  EXPECT_LE(t.size(), net::limits::kThrottleEntries);
  // At time 20, awa's pair is still blocked, so the idle entries for "x" are evicted first.
  EXPECT_TRUE(t.blocked_minutes("awa", "10.0.0.2", 20)) << "a blocking entry is kept before idle ones";
}

}  // namespace
}  // namespace domelia::wifi

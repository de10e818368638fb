/*
 * Checks that format_instant and parse_instant agree both ways on instants before 1970, on a leap
 * day and as late as 9999-12-31. It also checks that malformed text gives nothing and that a day
 * past the month's end rolls over.
 */
#include "core/store/instant.h"

#include <gtest/gtest.h>

using namespace domelia::store;

// The civil calendar is computed by the program itself, the same on Linux and Windows.
TEST(Instant, FormatsAndReadsBackAcrossTheCalendar) {
  struct Case {
    std::int64_t ms;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {951782400123, "2000-02-29T00:00:00.123Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {1781000000000, "2026-06-09T10:13:20.000Z"},
      {4102444799999, "2099-12-31T23:59:59.999Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_instant(c.ms), c.text);
    EXPECT_EQ(parse_instant(c.text), c.ms) << c.text;
  }
}

TEST(Instant, ReadsOnlyItsOwnShapeAndRollsDaysOver) {
  // February 2026 has 28 days, so its 31st is March 3rd.
  EXPECT_EQ(parse_instant("2026-02-31T00:00:00.000Z"), parse_instant("2026-03-03T00:00:00.000Z"));
  // Each string breaks one rule: the length, month 13 or 0, day 0, hour 24, a space in place of T,
  // or no final Z.
  for (const char* bad : {"", "2026-13-01T00:00:00.000Z", "2026-00-01T00:00:00.000Z", "2026-01-00T00:00:00.000Z",
                          "2026-01-01T24:00:00.000Z", "2026-01-01 00:00:00.000Z", "2026-01-01T00:00:00.000"}) {
    EXPECT_FALSE(parse_instant(bad)) << bad;
  }
}

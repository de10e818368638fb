/*
 * Converts between system_clock instants, milliseconds since 1970 and the fixed text
 * "YYYY-MM-DDTHH:MM:SS.mmmZ", and makes random version-4 UUIDs. format_instant splits the
 * milliseconds into whole seconds and a remainder, then builds the date and time of day with
 * <chrono>. parse_instant checks the shape character by character before it reads any number.
 */
#include "core/store/instant.h"

#include <cstdio>

#include "core/security/random.h"

namespace domelia::store {

std::int64_t to_millis(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string format_instant(std::int64_t ms) {
  std::int64_t seconds = ms / 1000;
  int millis = static_cast<int>(ms % 1000);
  // Integer division truncates toward zero, so an instant before 1970 leaves a negative remainder;
  // borrowing one second keeps millis in 0..999. For -1: seconds 0 and millis -1 become -1 and
  // 999, giving 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  // The civil calendar of <chrono>, the same on every platform (no gmtime_r on Windows).
  using namespace std::chrono;
  const sys_seconds instant{std::chrono::seconds{seconds}};
  // floor rounds down even for negative seconds, so instant - day always lies within one day.
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{instant - day};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), millis);
  return buffer;
}

std::string format_instant(std::chrono::system_clock::time_point t) { return format_instant(to_millis(t)); }

std::optional<std::int64_t> parse_instant(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS.mmmZ
  if (text.size() != 24) return std::nullopt;
  static constexpr std::string_view pattern = "dddd-dd-ddTdd:dd:dd.dddZ";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i]) return std::nullopt;
  }
  auto number = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + (text[at + i] - '0');
    return v;
  };
  const int month = number(5, 2), day = number(8, 2), hour = number(11, 2), minute = number(14, 2),
            second = number(17, 2);
  // Only ranges are checked here, not the month's length; a second of 60 adds like any other
  // second, so :60 reads as the next minute's :00.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  // A day past the month's end rolls over into the next month, as timegm() does.
  using namespace std::chrono;
  // For 2026-02-31: February 1st plus 30 days, and February 2026 has 28 days, so the result is
  // March 3rd.
  const sys_days date = sys_days{year{number(0, 4)} / month / 1} + days{day - 1};
  const sys_seconds instant = date + hours{hour} + minutes{minute} + std::chrono::seconds{second};
  return static_cast<std::int64_t>(instant.time_since_epoch().count()) * 1000 + number(20, 3);
}

std::string new_uuid() {
  auto b = security::random_bytes(16);
  // Sets the version nibble to 4 and, on the next line, the top bits of byte 8 to binary 10, the
  // RFC 4122 variant.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  const std::string hex = security::to_hex(b);
  // The 32 hex digits are cut 8-4-4-4-12.
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" + hex.substr(20);
}

}  // namespace domelia::store

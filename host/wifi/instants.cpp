#include "host/wifi/instants.h"

#include <chrono>
#include <cstdio>

namespace domelia::wifi {

std::uint64_t system_now_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::string timestamp_text(std::uint64_t ms) {
  const std::uint64_t day_ms = 86400000;
  std::int64_t days = static_cast<std::int64_t>(ms / day_ms);
  std::uint64_t in_day = ms % day_ms;
  // Civil date from a day count (era-based algorithm, exact for every day since 1970).
  days += 719468;
  std::int64_t era = days / 146097;
  std::int64_t doe = days - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t year = yoe + era * 400;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  if (month <= 2) ++year;
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02llu:%02llu:%02llu.%03lluZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day),
                static_cast<unsigned long long>(in_day / 3600000), static_cast<unsigned long long>(in_day / 60000 % 60),
                static_cast<unsigned long long>(in_day / 1000 % 60), static_cast<unsigned long long>(in_day % 1000));
  return text;
}

}  // namespace domelia::wifi

#include "core/equipe/heure_locale.h"

#include <ctime>
#include <mutex>

namespace domelia::equipe {

std::string heure_locale_systeme(std::int64_t millis_since_1970) {
  // std::localtime shares one buffer in the C library: one caller at a time.
  static std::mutex mutex;
  const std::time_t seconds = static_cast<std::time_t>(millis_since_1970 / 1000);
  char text[8] = {};
  std::lock_guard<std::mutex> hold(mutex);
  const std::tm* local = std::localtime(&seconds);
  if (!local || std::strftime(text, sizeof text, "%H:%M", local) != 5) return "--:--";
  return text;
}

}  // namespace domelia::equipe

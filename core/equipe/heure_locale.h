#pragma once
// The local wall-clock time of an instant, as an invitation message gives its expiry ("14:20").
#include <cstdint>
#include <functional>
#include <string>

namespace domelia::equipe {

using HeureLocale = std::function<std::string(std::int64_t millis_since_1970)>;

// "HH:MM" in the time zone of this computer: the owner reads it on the same screen.
std::string heure_locale_systeme(std::int64_t millis_since_1970);

}  // namespace domelia::equipe

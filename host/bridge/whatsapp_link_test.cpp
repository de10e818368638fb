#include <gtest/gtest.h>

#include "host/bridge/file_commands.h"

using domelia::bridge::is_whatsapp_link;

// The link goes to ShellExecuteW on Windows and xdg-open on Linux: only what the interface builds
// passes, whatever the platform.
TEST(WhatsAppLink, OnlyDigitsThenAPercentEncodedMessage) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://wa.me/242061234567", true},
      {"https://wa.me/242061234567?text=Bonjour%20%26%20merci%20%C3%A0%20vous", true},
      {"https://wa.me/1?text=(ok)!*'~-_.", true},
      {"https://wa.me/", true},
      // The prefix alone is not enough: `cmd` would read `&` as a second command.
      {"https://wa.me/x&calc", false},
      {"https://wa.me/1&calc", false},
      {"https://wa.me/1?text=a&calc", false},
      {"https://wa.me/1?text=a\"&calc", false},
      {"https://wa.me/1?text=a b", false},
      {"https://wa.me/1?text=a^b|c", false},
      {"https://wa.me/1?text=%2", false},
      {"https://wa.me/1?text=%zz", false},
      {"https://wa.me/1?texte=a", false},
      {"https://wa.me/1/autre", false},
      {"https://wa.me.evil.example/1", false},
      {"HTTPS://WA.ME/1", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_whatsapp_link(c.url), c.ok) << c.url;
}

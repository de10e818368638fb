#include "core/security/token.h"

#include "core/security/random.h"

namespace domelia::security {

std::string new_token() { return random_hex(32); }

bool constant_time_equal(std::string_view a, std::string_view b) {
  // The length is not secret (always 64 for tokens and hashes); the contents are.
  if (a.size() != b.size()) return false;
  // Every byte is read and folded in; the volatile accumulator keeps the compiler from stopping early.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

}  // namespace domelia::security

// PIN unlock through the loopback bridge (HTTP, gate, account read, PBKDF2-HMAC-SHA-256 600 000,
// session opened) against one bare derivation with the same parameters by the platform's library
// (OpenSSL on Linux, CNG on Windows), in the same run, alternated so that a busy machine slows both
// alike. Prints the medians and their ratio.
// Usage: unlock_bench [rounds=15]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bridge_with_store.h"
#include "core/security/credential.h"
#include "core/security/pbkdf2.h"

using namespace domelia;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double bare_derivation_ms() {
  const security::Bytes salt = {0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6, 0x07, 0x18,
                                0x29, 0x3a, 0x4b, 0x5c, 0x6d, 0x7e, 0x8f, 0x90};
  const auto start = Clock::now();
  security::pbkdf2_sha256(benchkit::kPin, salt, security::kCredentialIterations, 32);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  benchkit::BridgeWithStore bridge("deverrouiller");
  if (bridge.session.empty()) {
    std::fprintf(stderr, "owner creation failed\n");
    return 1;
  }
  const nlohmann::json args = {{"identifiant", "PROPRIETAIRE"}, {"pin", benchkit::kPin}};
  std::vector<double> bare, unlock;
  for (int i = 0; i < rounds; ++i) {
    bare.push_back(bare_derivation_ms());
    const auto start = Clock::now();
    auto answer = bridge.answer("deverrouiller", args);
    unlock.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (answer.value("ok", false) != true) {
      std::fprintf(stderr, "unlock refused: %s\n", answer.dump().c_str());
      return 1;
    }
    bridge.session = answer["resultat"]["session"];
    bridge.call("verrouiller", nlohmann::json::object());
  }
  const double b = median(bare), u = median(unlock);
  std::printf("bare PBKDF2-HMAC-SHA-256 600000: median %.1f ms\n", b);
  std::printf("unlock through the bridge:       median %.1f ms\n", u);
  std::printf("ratio: %.3f (%d rounds)\n", u / b, rounds);
  return 0;
}

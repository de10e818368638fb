// libFuzzer target: any text given as a Sync package (no passphrase protects one), through the package
// reader and the merge into a store. Built and run by bench/fuzz_fichiers.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/fuzz_fichiers.h"
#include "core/sync/paquet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto imported = domelia::sync::import_package(fuzz::household(), text, "fuzz");
  // Refused or taken in, an answer always comes with its sentence.
  if (!imported.ok && imported.error.empty()) __builtin_trap();
  return 0;
}

#include "host/platform/folders.h"

namespace domelia::platform {

namespace fs = std::filesystem;

fs::path local_app_data(const EnvLookup& env) {
  if (auto v = env("LOCALAPPDATA")) return fs::path(*v);
  return temporary_folder();
}

// USERPROFILE and LOCALAPPDATA are always set for a Windows session; without both, no other
// documents folder is guessed.
std::optional<fs::path> platform_documents_folder(const EnvLookup&) { return std::nullopt; }

}  // namespace domelia::platform

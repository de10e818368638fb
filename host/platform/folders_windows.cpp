#include "host/platform/folders.h"

#include "host/platform/windows_text.h"

namespace domelia::platform {

namespace fs = std::filesystem;

EnvLookup system_env() {
  return [](const std::string& name) -> std::optional<std::string> {
    auto value = windows::environment(windows::widen(name).c_str());
    if (!value) return std::nullopt;
    return windows::narrow(*value);
  };
}

fs::path local_app_data(const EnvLookup& env) {
  if (auto v = env("LOCALAPPDATA")) return path_from_utf8(*v);
  return temporary_folder();
}

// USERPROFILE and LOCALAPPDATA are always set for a Windows session; without both, no other
// documents folder is guessed.
std::optional<fs::path> platform_documents_folder(const EnvLookup&) { return std::nullopt; }

}  // namespace domelia::platform

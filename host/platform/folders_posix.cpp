/*
 * POSIX environment lookup and folders following the XDG conventions. local_app_data uses
 * XDG_DATA_HOME, else ~/.local/share, else the temporary folder. The documents folder comes from
 * XDG_DOCUMENTS_DIR in the environment, else from user-dirs.dirs, else ~/Documents.
 */
#include "host/platform/folders.h"

#include <cstdlib>
#include <fstream>

namespace domelia::platform {

namespace fs = std::filesystem;

EnvLookup system_env() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    // Empty values count as unset.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
}

fs::path local_app_data(const EnvLookup& env) {
  // XDG_DATA_HOME is used as given.
  if (auto v = env("XDG_DATA_HOME")) return fs::path(*v);
  if (auto home = env("HOME")) return fs::path(*home) / ".local" / "share";
  return temporary_folder();
}

// XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs, with $HOME expanded.
std::optional<fs::path> platform_documents_folder(const EnvLookup& env) {
  auto home = env("HOME");
  auto expand = [&](std::string v) -> std::optional<fs::path> {
    // "$HOME/Documents" becomes HOME plus "/Documents", substr(5) dropping the five characters
    // "$HOME". Without HOME nothing is returned.
    if (v.rfind("$HOME", 0) == 0) {
      if (!home) return std::nullopt;
      v = *home + v.substr(5);
    }
    // Only absolute paths are accepted, so an empty or relative value gives nothing.
    if (v.empty() || v.front() != '/') return std::nullopt;
    return fs::path(v);
  };
  // When the variable is set, its expansion alone decides: a relative value returns nothing
  // without reading user-dirs.dirs.
  if (auto v = env("XDG_DOCUMENTS_DIR")) return expand(*v);
  fs::path config = env("XDG_CONFIG_HOME") ? fs::path(*env("XDG_CONFIG_HOME"))
                    : home                 ? fs::path(*home) / ".config"
                                           : fs::path();
  if (!config.empty()) {
    // A missing file leaves the stream failed, and the loop reads no line.
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
      const std::string key = "XDG_DOCUMENTS_DIR=";
      if (line.rfind(key, 0) != 0) continue;
      std::string v = line.substr(key.size());
      // The surrounding quotes are stripped: XDG_DOCUMENTS_DIR="$HOME/Docs" yields $HOME/Docs,
      // which is then expanded.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      // The first line that gives a usable path wins. Lines that give nothing are skipped.
      if (auto p = expand(v)) return p;
    }
  }
  if (home) return fs::path(*home) / "Documents";
  return std::nullopt;
}

}  // namespace domelia::platform

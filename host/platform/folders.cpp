#include "host/platform/folders.h"

#include <cstdlib>

#include "core/identite/identite.h"

namespace domelia::platform {

namespace fs = std::filesystem;

EnvLookup system_env() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
}

fs::path temporary_folder() {
  std::error_code ec;
  fs::path p = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : p;
}

fs::path default_data_folder(const EnvLookup& env) {
  return local_app_data(env) / identite::editeur().marque / identite::application().identifiant_paquet;
}

fs::path documents_base_folder(const EnvLookup& env) {
  if (auto profile = env("USERPROFILE")) return fs::path(*profile) / "Documents";
  if (auto local = env("LOCALAPPDATA")) return fs::path(*local);
  if (auto docs = platform_documents_folder(env)) return *docs;
  return temporary_folder();
}

}  // namespace domelia::platform

/*
 * Converts paths to and from UTF-8 through char8_t strings, so no code page is involved. It also
 * picks the data and documents folders from an environment lookup, each falling back step by step
 * down to the temporary folder.
 */
#include "host/platform/folders.h"

#include "core/identite/identite.h"

namespace domelia::platform {

namespace fs = std::filesystem;

// A std::u8string makes std::filesystem read the bytes as UTF-8 on every system.
fs::path path_from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string utf8_of(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path temporary_folder() {
  std::error_code ec;
  fs::path p = fs::temp_directory_path(ec);
  // If the system gives no temporary folder, "/tmp" is used.
  return ec ? fs::path("/tmp") : p;
}

fs::path default_data_folder(const EnvLookup& env) {
  // Adds the publisher's brand and the application's package identifier from identite, in that
  // order, below local_app_data.
  return local_app_data(env) / identite::editeur().marque / identite::application().identifiant_paquet;
}

fs::path documents_base_folder(const EnvLookup& env) {
  // EnvLookup treats an empty value as unset, so an empty USERPROFILE falls through to
  // LOCALAPPDATA.
  if (auto profile = env("USERPROFILE")) return path_from_utf8(*profile) / "Documents";
  if (auto local = env("LOCALAPPDATA")) return path_from_utf8(*local);
  if (auto docs = platform_documents_folder(env)) return *docs;
  return temporary_folder();
}

}  // namespace domelia::platform

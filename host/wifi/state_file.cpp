/*
 * Builds the state file's path, writes the file through a temporary file that is then renamed, and
 * reads it back through the bounded JSON parser.
 */
#include "host/wifi/state_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/json/bornes.h"
#include "host/bridge/safe_name.h"
#include "host/net/http.h"

namespace domelia::wifi {

namespace fs = std::filesystem;

fs::path state_file_path(const fs::path& app_data, const std::string& package_id) {
  // The package id passes through bridge::safe_name, with kDefaultPackageId as its second
  // argument.
  return app_data / "TAVRIM" / bridge::safe_name(package_id, kDefaultPackageId) / kStateFileName;
}

bool write_state_file(const fs::path& file, const nlohmann::json& state) {
  std::error_code ec;
  // An error here is ignored; a missing folder makes the stream open fail just below.
  fs::create_directories(file.parent_path(), ec);
  fs::path partial = file;
  // The temporary file sits next to the target, for example wifi_state.json.tmp.
  partial += ".tmp";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << net::compact_json(state);
    out.flush();
    // If writing fails, the partial file is removed and the previous state file is left untouched.
    if (!out) {
      out.close();
      fs::remove(partial, ec);
      return false;
    }
  }
  // The rename replaces the old file in one step; if it fails, the temporary is removed and the
  // old file stays.
  fs::rename(partial, file, ec);
  if (ec) {
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

std::optional<nlohmann::json> read_state_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Invalid text comes back as a discarded value, which is mapped to nothing just like a
  // non-object.
  auto parsed = json_bounds::parse(text);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace domelia::wifi

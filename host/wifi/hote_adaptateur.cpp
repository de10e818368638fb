/*
 * Adapts the host server for the core, like the server adapter. The identity comes from host
 * constants, and start's variant result is rewrapped as a Result.
 */
#include "host/wifi/hote_adaptateur.h"

#include "host/app_identity.h"

namespace domelia::wifi {

namespace {
Json with_identity(Json snapshot) {
  snapshot["app_nom"] = kAppName;
  snapshot["app_version"] = kAppVersion;
  snapshot["identifiant_paquet"] = kPackageId;
  return snapshot;
}
}  // namespace

Result<Json> HoteAdaptateur::demarrer(std::uint16_t port, Json instantane) {
  auto started = server_.start(port, with_identity(std::move(instantane)));
  // A failure text becomes a failed Result; otherwise the started JSON is moved into a success.
  if (auto* error = std::get_if<std::string>(&started)) return Result<Json>::failure(*error);
  return Result<Json>::success(std::move(std::get<Json>(started)));
}

void HoteAdaptateur::publier(Json instantane) { server_.update_snapshot(with_identity(std::move(instantane))); }

}  // namespace domelia::wifi

/*
 * Passes the core's server calls on to the host WifiServer. Each full snapshot gets the
 * application's name, version and package id before it is started or published.
 */
#include "host/wifi/adaptateur_serveur.h"

#include "core/identite/identite.h"

namespace domelia::wifi {

namespace {
// Assigning through operator[] overwrites any members of the same name the snapshot already
// carries.
Json with_identity(Json snapshot) {
  const auto& application = identite::application();
  snapshot["app_nom"] = application.nom;
  snapshot["app_version"] = application.version;
  snapshot["identifiant_paquet"] = application.identifiant_paquet;
  return snapshot;
}
}  // namespace

Result<Json> AdaptateurServeur::demarrer(std::uint16_t port, Json instantane) {
  return server_.start(port, with_identity(std::move(instantane)));
}

void AdaptateurServeur::publier(Json instantane) { server_.update_snapshot(with_identity(std::move(instantane))); }

}  // namespace domelia::wifi

#pragma once
// The Wi-Fi host as the core sees it. The program attaches one built over its Wi-Fi server; values
// cross as JSON values inside the process, never as text to write and parse again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result/result.h"

namespace domelia::wifi {

class ServeurWifi {
 public:
  virtual ~ServeurWifi() = default;
  // Applies the snapshot, then opens the server unless it already runs: the Wi-Fi status
  // {actif, ip, port, url_base, sessions, revision}, or the listener's error text.
  virtual Result<nlohmann::json> demarrer(std::uint16_t port, nlohmann::json instantane) = 0;
  virtual void arreter() = 0;
  // The Wi-Fi status. Its sessions name a device by a handle in `token` (a digest of the device's
  // token, enough to revoke it and useless to sign in with).
  virtual nlohmann::json etat() const = 0;
  virtual void publier(nlohmann::json instantane) = 0;
  // What changed since the last snapshot or difference handed over, applied to the host's copy:
  //   "tables": {"<table>": [record, ...]}   records written since: replace the one of the same id, or
  //                                           append; training records are never sent;
  //   "retires": [{"table", "id"}]           records gone from the devices' view without a marker;
  //   "tombstones_ajoutes": [marker, ...]    markers written since: each replaces the marker of the same
  //                                           table and id, and takes that record out of the copy;
  //   "tombstones_retires": [{"table", "id"}] markers gone;
  //   "tombstones": [...]                    when present, the whole list of markers, replacing the host's;
  //   "structure", "comptes", "invitations", "connexion_renforcee": when present, replaced as a snapshot's.
  // A record a device wrote and the principal has not pulled yet stays as the device wrote it.
  virtual void publier_difference(nlohmann::json difference) = 0;
  // {mutations, sessions, revision}. Each mutation carries its number `seq`: a device write ("upsert",
  // "delete"), a first access ("premier_acces": compte_id and the credentials set) or an invitation
  // state ("invitation": code, statut). They leave the host's memory, not its queue file.
  virtual nlohmann::json tirer() = 0;
  // The entries of these numbers are stored (or journalled as refused): the host forgets them for
  // good. Entries never confirmed come back, in order, at the next start.
  virtual void confirmer(const std::vector<std::uint64_t>& seqs) = 0;
  virtual void revoquer(const std::string& poignee) = 0;
  // `rappel` runs, on the server's thread and without waiting on anything, each time a device write
  // is accepted, so the principal takes it in at once rather than at its next tick; an empty
  // function detaches it (once that returns, it is never called again).
  virtual void quand_ecriture(std::function<void()> rappel) { (void)rappel; }
};

}  // namespace domelia::wifi

#pragma once
// The Wi-Fi server as the core's sharing controller drives it: snapshots handed over as values, the
// application's identity added here, where the program knows it.
#include "core/wifi/serveur.h"
#include "host/wifi/server.h"

namespace domelia::wifi {

class AdaptateurServeur final : public wifi::ServeurWifi {
 public:
  explicit AdaptateurServeur(WifiServer& server) : server_(server) {}

  Result<Json> demarrer(std::uint16_t port, Json instantane) override;
  void arreter() override { server_.stop(); }
  Json etat() const override { return server_.status(); }
  void publier(Json instantane) override;
  void publier_difference(Json difference) override { server_.update_difference(std::move(difference)); }
  Json tirer() override { return server_.pull(); }
  void confirmer(const std::vector<std::uint64_t>& seqs) override { server_.confirm(seqs); }
  void revoquer(const std::string& poignee) override { server_.revoke(poignee); }
  void quand_ecriture(std::function<void()> rappel) override { server_.on_accepted_write(std::move(rappel)); }

 private:
  WifiServer& server_;
};

}  // namespace domelia::wifi

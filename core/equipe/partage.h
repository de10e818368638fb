#pragma once
// What the team module (collaborators, invitations) needs of the Wi-Fi sharing controller. The
// controller implements it; without sharing (tests, a build without the Wi-Fi host) `SansPartage`
// stands in.
#include <string>

namespace domelia::equipe {

class PartageWifi {
 public:
  virtual ~PartageWifi() = default;
  // The Wi-Fi host's base address ("http://192.168.1.20:47820", no trailing slash) while sharing is
  // active and has one; empty otherwise.
  [[nodiscard]] virtual std::string url_base() const = 0;
  // Hands the host a fresh snapshot when sharing is active; does nothing otherwise. Never throws: a
  // failed publish leaves the local change stored and the next cycle publishes again.
  virtual void publier_maintenant() = 0;
  // Runs one pull cycle now when sharing is active (after a revocation or a re-activation).
  virtual void tirer_maintenant() = 0;
  // Before `compte_id` loses its access: its devices' sessions close at the host, and every write
  // the host accepted from them until now is applied while the account may still make it.
  virtual void prendre_ecritures_de(const std::string& compte_id) = 0;
  // Before an account's modules change: every write the host accepted until now is applied while the
  // account may still make it; its devices stay connected.
  virtual void prendre_ecritures() {}
};

class SansPartage final : public PartageWifi {
 public:
  [[nodiscard]] std::string url_base() const override { return {}; }
  void publier_maintenant() override {}
  void tirer_maintenant() override {}
  void prendre_ecritures_de(const std::string&) override {}
};

}  // namespace domelia::equipe

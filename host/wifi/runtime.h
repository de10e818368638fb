#pragma once
// What the Wi-Fi host holds while devices work with the principal: a copy of the principal's data,
// the devices' sessions, their writes not yet pulled, the operations already applied, a revision.
// One lock guards it all but the running flag; every host command and every API request holds the
// lock for its whole work, so a snapshot from the principal and a write from a device never
// interleave halfway.
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "host/wifi/json_fields.h"
#include "host/wifi/throttle.h"
#include "core/catalogue/regles.h"

namespace domelia::wifi {

inline constexpr std::uint64_t kSessionLifetimeMs = 86400000;
inline constexpr std::uint64_t kSessionIdleMs = regles::wifi::inactivite_appareil_ms;
inline constexpr std::size_t kAppliedOperationsKept = 1000;

struct SessionCheck {
  bool ok = false;
  std::string error;        // French sentence, answered with 401
  Json account;             // copy of the account as it now stands in `comptes`
  std::size_t session = 0;  // index in `sessions`
};

class WifiRuntime {
 public:
  using Clock = std::function<std::uint64_t()>;

  // `app_data` holds TAVRIM/<package>/wifi_state.json; without it there is no state file.
  explicit WifiRuntime(std::optional<std::filesystem::path> app_data, Clock clock = nullptr);
  WifiRuntime(const WifiRuntime&) = delete;
  WifiRuntime& operator=(const WifiRuntime&) = delete;

  [[nodiscard]] std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(mutex_); }

  // ---- Everything below expects the lock held by the caller. ----
  std::uint64_t now() const;
  std::string timestamp() const;

  void apply_snapshot(Json snapshot);
  void load_state_file();
  void save_state_file() const;
  std::optional<std::filesystem::path> state_file() const;

  SessionCheck check_session(const std::string& token);
  // Adds the session and saves the state file; the device's token (only its digest is kept).
  std::string create_session(const Json& account, const std::string& device_label);
  // Device logout: sessions of this token. Principal revocation: of this token or of this session
  // handle (the `token` member the principal sees). Both save the state file.
  void logout(const std::string& token);
  void revoke(const std::string& token_or_handle);

  Json visible_sessions() const;
  Json status() const;
  Json pull();

  // What a data answer carries for one account, as a short text: the data (tables, tombstones,
  // structure) by a generation that moves only when their content changes, the account by a digest
  // of its public JSON. A device that sends back the tag it holds is told nothing changed instead of
  // getting every table again. The part drawn at start keeps a tag from an earlier run from matching.
  std::string content_tag(const std::string& public_account_json) const;
  // An accepted device write changed the tables or the tombstones.
  void data_changed() { ++data_generation_; }

  bool is_applied(const std::string& op_uuid) const;
  void remember_applied(const std::string& op_uuid);

  // ---- Data, guarded by the lock. ----
  std::string app_nom = "TAVRIM";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.tavrim.app";
  Json structure = Json::object();
  Json comptes = Json::array();
  Json invitations = Json::array();
  Json tables = Json::object();
  Json tombstones = Json::array();
  Json sessions = Json::array();   // handles, never tokens: see session_token.h
  Json mutations = Json::array();
  // Told (under this runtime's lock) when a device write joins `mutations`.
  std::function<void()> on_accepted_write;
  std::deque<std::string> applied_op_uuids;
  std::string ip = "127.0.0.1";
  std::uint16_t port = regles::wifi::port;
  std::uint64_t revision = 1;
  bool accounts_changed = false;
  bool invitations_changed = false;
  LoginThrottle login_throttle;
  JoinThrottle join_throttle;

  // Outside the lock: the accept loop keeps accepting while true.
  std::atomic<bool> running{false};

 private:
  bool session_visible(const Json& session, std::uint64_t now) const;
  void revoke_where(const std::function<bool(const std::string&)>& matches);

  mutable std::mutex mutex_;
  std::uint64_t data_generation_ = 0;
  const std::string run_tag_;
  std::optional<std::filesystem::path> app_data_;
  Clock clock_;
};

// Applies one pending mutation to a tables object ("upsert" replaces or appends, "delete" removes).
void replay_mutation(Json& tables, const Json& mutation);

}  // namespace domelia::wifi

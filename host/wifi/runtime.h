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
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "host/wifi/compressed_data.h"
#include "host/wifi/json_fields.h"
#include "host/wifi/throttle.h"
#include "host/wifi/write_queue.h"
#include "core/catalogue/regles.h"
#include "core/result/result.h"

namespace domelia::wifi {

inline constexpr std::uint64_t kSessionLifetimeMs = 86400000;
inline constexpr std::uint64_t kSessionIdleMs = regles::wifi::inactivite_appareil_ms;
inline constexpr std::size_t kAppliedOperationsKept = 1000;
// The changes kept so that a device holding a recent tag gets only what changed since: so many
// records or markers named, about so many bytes of names. Older tags get the whole answer.
inline constexpr std::size_t kChangeLogEntries = 20000;
inline constexpr std::size_t kChangeLogBytes = std::size_t(2) << 20;
// Challenge login: a challenge is good for one login attempt within a minute; the latest ones are
// kept (net::limits::kChallengesKept).
inline constexpr std::uint64_t kChallengeLifetimeMs = 60000;

// A live session: a copy of its account as it now stands in `comptes`. A refusal is answered with 401.
using SessionCheck = Result<Json>;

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
  // The principal's changes since its last snapshot (core/wifi/serveur.h, `publier_difference`).
  void apply_difference(Json difference);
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
  // {mutations, sessions, revision}: the mutations leave `mutations` but stay in the queue file until
  // the principal confirms them.
  Json pull();

  // Opens the file where accepted writes wait for the principal, once, before the server runs; what
  // it still holds from an earlier run comes first in `mutations`. Without it (tests of the runtime
  // alone) a write counts as kept once accepted.
  void open_write_queue(const std::filesystem::path& file);
  // An accepted write, or a first access or invitation state, for the principal: numbered (`seq`),
  // added to `mutations` and on its way to disk. The number to wait for.
  std::uint64_t queue_for_principal(Json entry);
  // Without the lock: true once the entry `seq` is on disk, false when the disk refused it.
  bool wait_kept(std::uint64_t seq);
  // The same from a caller holding the lock in `hold`: released for the wait (other devices' writes
  // share the commit), held again on return.
  bool wait_kept(std::unique_lock<std::mutex>& hold, std::uint64_t seq);
  // A first access (the credentials a collaborator set) or an invitation state, taken from the copy
  // as it now stands, on its way to the principal like a device write. The number to wait for.
  std::uint64_t queue_first_access(const Json& account);
  std::uint64_t queue_invitation_state(const Json& invitation);
  // Without the lock: the principal stored (or journalled) these entries.
  void confirm(const std::vector<std::uint64_t>& seqs);

  // What a data answer carries for one account, as a short text: the run (drawn at start, so a tag
  // from an earlier run never matches), the data (tables, tombstones, structure) by a generation
  // that moves only when their content changes, the account by a digest of its public JSON, and the
  // account's module list by a digest of its own (a device whose modules changed gets every table
  // again). A device that sends back the tag it holds is told nothing changed, or only what changed.
  std::string content_tag(const std::string& public_account_json, const std::string& modules_key = "") const;
  // The account's modules as a short text for the tag: "*" for every module.
  static std::string modules_key(const Json& account);

  // What changed in the data since a tag this run gave out: whether the structure did, and the
  // records or markers (table, id) written since, each to be sent as it now stands. Nothing when the
  // tag cannot be answered that way (garbage, another run, older than the change log, another module
  // list): the device gets the whole answer.
  struct ChangesSince {
    bool structure = false;
    std::set<std::pair<std::string, std::string>> keys;
  };
  std::optional<ChangesSince> changes_since(const std::string& tag, const std::string& modules_key) const;
  std::uint64_t data_generation() const { return data_generation_; }

  // An accepted device write changed this record or its marker.
  void record_changed(const std::string& table, const std::string& id);
  // The data changed in a way nobody spelled out: every older tag gets the whole answer.
  void data_changed();

  bool is_applied(const std::string& op_uuid) const;
  void remember_applied(const std::string& op_uuid);

  // The record `id` of `tables[table]`, found through an index of each table's ids (checked at each
  // use, rebuilt for a table whose list moved under it), so a change costs the same in a table of
  // ten or of ten thousand records. Null when there is none.
  Json* find_record(const std::string& table, const std::string& id);
  const Json* find_record(const std::string& table, const std::string& id) const;
  // Appends `record` (its id not in the table) and keeps the index.
  void append_record(const std::string& table, Json record);
  // Takes the record `id` out of `tables[table]`: false when there was none.
  bool remove_record(const std::string& table, const std::string& id);

  // A new one-time challenge (64 hexadecimal digits) for a login, and its use: true once, for a
  // challenge drawn here less than a minute ago.
  std::string new_challenge();
  bool take_challenge(const std::string& challenge);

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
  // Operations seen: only once their write is on disk. An operation accepted and still on its way
  // there is in `writes_in_flight`, by the number to wait for.
  std::deque<std::string> applied_op_uuids;
  std::map<std::string, std::uint64_t> writes_in_flight;
  std::string ip = "127.0.0.1";
  std::uint16_t port = regles::wifi::port;
  std::uint64_t revision = 1;
  bool accounts_changed = false;
  bool invitations_changed = false;
  // The owner turned the plain login (credential hashes sent as they are) off: only the challenge
  // login opens a session.
  bool connexion_renforcee = false;
  LoginThrottle login_throttle;
  JoinThrottle join_throttle;
  // Guarded by its own lock: used by a whole answer's request after it let the runtime's lock go.
  CompressedData compressed_data;

  // Outside the lock: the accept loop keeps accepting while true.
  std::atomic<bool> running{false};

 private:
  bool session_visible(const Json& session, std::uint64_t now) const;
  // The members a snapshot and a difference share when present: true when the data devices see moved.
  // Markers new or changed in a whole marker list go to `changed`, the structure's change to
  // `structure_moved`.
  bool take_common(Json& from, std::set<std::pair<std::string, std::string>>& changed, bool& structure_moved);
  // One more data generation, carrying these changes.
  void log_changes(const std::set<std::pair<std::string, std::string>>& changed, bool structure_moved);
  void revoke_where(const std::function<bool(const std::string&)>& matches);

  mutable std::mutex mutex_;
  struct TableIndex {
    std::unordered_map<std::string, std::size_t> positions;
    std::size_t size = 0;  // of the list the positions were taken from
  };
  const TableIndex& index_of(const std::string& table, const Json& list) const;
  mutable std::map<std::string, TableIndex> indexes_;
  std::uint64_t data_generation_ = 0;
  // The changes of each generation (a device write, a difference, a snapshot), oldest first, bounded
  // by kChangeLogEntries and kChangeLogBytes; a tag of a generation from `log_floor_` on can be
  // answered from it.
  struct Change {
    std::uint64_t generation;
    std::string table;
    std::string id;
  };
  std::deque<Change> change_log_;
  std::size_t change_log_bytes_ = 0;
  std::uint64_t log_floor_ = 0;
  std::uint64_t structure_generation_ = 0;
  std::uint64_t next_unqueued_seq_ = 1;  // without a queue file
  std::unique_ptr<WriteQueue> queue_;     // set before the server runs, never replaced
  std::deque<std::pair<std::string, std::uint64_t>> challenges_;  // digest of the challenge, expiry
  const std::string run_tag_;
  std::optional<std::filesystem::path> app_data_;
  Clock clock_;
};

// Applies one pending mutation to a tables object ("upsert" replaces or appends, "delete" removes).
void replay_mutation(Json& tables, const Json& mutation);

}  // namespace domelia::wifi

#include "host/wifi/runtime.h"

#include <algorithm>
#include <unordered_set>

#include "core/security/random.h"
#include "core/security/sha256.h"
#include "core/security/token.h"
#include "core/store/instant.h"
#include "host/wifi/instants.h"
#include "host/wifi/session_token.h"
#include "host/wifi/state_file.h"

namespace domelia::wifi {

using security::constant_time_equal;

WifiRuntime::WifiRuntime(std::optional<std::filesystem::path> app_data, Clock clock)
    : run_tag_(security::random_hex(6)), app_data_(std::move(app_data)), clock_(clock ? std::move(clock) : Clock(system_now_ms)) {}

std::uint64_t WifiRuntime::now() const { return clock_(); }
std::string WifiRuntime::timestamp() const { return store::format_instant(static_cast<std::int64_t>(now())); }

namespace {
void cut_to_newest(std::deque<std::string>& list) {
  while (list.size() > kAppliedOperationsKept) list.pop_front();
}

bool same_id(const Json& record, const std::string& id) { return text_of(record, "id") == id; }

// The account's revocation count, copied into each of its sessions when it opens.
std::uint64_t revocations_of(const Json& object) { return integer_of(object, "revocations").value_or(0); }
}  // namespace

void replay_mutation(Json& tables, const Json& mutation) {
  const std::string table = text_of(mutation, "table");
  if (table.empty()) return;
  Json& list = tables[table];
  if (list.is_null()) list = Json::array();
  if (!list.is_array()) return;
  const std::string type = text_of(mutation, "type");
  if (type == "upsert") {
    const Json* record = member(mutation, "record");
    if (!record || !record->is_object()) return;
    const std::string id = text_of(*record, "id");
    auto it = std::find_if(list.begin(), list.end(), [&](const Json& r) { return same_id(r, id); });
    if (it != list.end()) *it = *record;
    else list.push_back(*record);
  } else if (type == "delete") {
    const std::string id = text_of(mutation, "id");
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Json& r) { return same_id(r, id); }), list.end());
  }
}

void WifiRuntime::apply_snapshot(Json snapshot) {
  if (!snapshot.is_object()) return;
  auto take = [&](const char* key) -> Json* {
    auto it = snapshot.find(key);
    return it == snapshot.end() ? nullptr : &*it;
  };
  if (Json* v = take("app_nom"); v && v->is_string()) app_nom = v->get<std::string>();
  if (Json* v = take("app_version"); v && v->is_string()) app_version = v->get<std::string>();
  if (Json* v = take("identifiant_paquet"); v && v->is_string()) identifiant_paquet = v->get<std::string>();
  // The same content published again leaves the data generation, hence the devices' tags, as they are.
  // One comparison per publish, against hashing the tables on every device's refresh.
  bool data_moved = false;
  if (Json* v = take("structure"); v && v->is_object()) {
    data_moved = data_moved || *v != structure;
    structure = std::move(*v);
  }
  // Accounts personalised on a device stay until the principal has pulled them.
  if (Json* v = take("comptes"); v && v->is_array() && !accounts_changed) {
    comptes = std::move(*v);
    for (Json& s : sessions) {
      const std::string compte_id = text_of(s, "compte_id");
      bool active = std::any_of(comptes.begin(), comptes.end(),
                                [&](const Json& a) { return text_of(a, "id") == compte_id && is_true(a, "actif"); });
      if (!active) s["revoquee"] = true;
    }
  }
  if (Json* v = take("invitations"); v && v->is_array() && !invitations_changed) invitations = std::move(*v);
  if (Json* v = take("connexion_renforcee"); v && v->is_boolean()) connexion_renforcee = v->get<bool>();
  // Device writes not yet pulled stay visible to devices over the principal's older copy.
  if (Json* v = take("tables"); v && v->is_object()) {
    Json fresh = std::move(*v);
    // Training records stay on the principal: devices never see them, whatever the snapshot holds.
    for (auto& [table, rows] : fresh.items()) {
      if (!rows.is_array()) continue;
      rows.erase(std::remove_if(rows.begin(), rows.end(),
                                [](const Json& r) { return r.is_object() && is_true(r, "est_formation"); }),
                 rows.end());
    }
    for (const Json& m : mutations) replay_mutation(fresh, m);
    data_moved = data_moved || fresh != tables;
    tables = std::move(fresh);
  }
  if (Json* v = take("tombstones"); v && v->is_array()) {
    data_moved = data_moved || *v != tombstones;
    tombstones = std::move(*v);
  }
  if (data_moved) data_changed();
  ++revision;
}

std::optional<std::filesystem::path> WifiRuntime::state_file() const {
  if (!app_data_) return std::nullopt;
  return state_file_path(*app_data_, identifiant_paquet);
}

void WifiRuntime::save_state_file() const {
  auto file = state_file();
  if (!file) return;
  Json applied = Json::array();
  for (const auto& op : applied_op_uuids) applied.push_back(op);
  write_state_file(*file, Json{{"sessions", sessions}, {"applied_op_uuids", applied}, {"revision", revision}});
}

void WifiRuntime::load_state_file() {
  auto file = state_file();
  if (!file) return;
  auto state = read_state_file(*file);
  if (!state) return;
  const std::uint64_t t = now();
  auto keep = [&](const Json& s) {
    auto expire = integer_of(s, "expire_le_ms");
    return s.is_object() && !is_true(s, "revoquee") && expire && *expire > t;
  };
  if (const Json* saved = member(*state, "sessions"); saved && saved->is_array()) {
    // A session held in memory is newer than its saved copy (activity times are not saved by
    // every request), so a stop and start within one run keeps it as it is.
    Json merged = Json::array();
    std::unordered_set<std::string> seen;
    for (const Json& s : sessions) {
      if (keep(s)) merged.push_back(s);
      seen.insert(text_of(s, "token"));
    }
    for (const Json& s : *saved) {
      if (keep(s) && !seen.count(text_of(s, "token"))) merged.push_back(s);
    }
    sessions = std::move(merged);
  }
  if (const Json* saved = member(*state, "applied_op_uuids"); saved && saved->is_array()) {
    std::deque<std::string> loaded;
    std::unordered_set<std::string> seen;
    for (const Json& op : *saved) {
      if (op.is_string()) {
        loaded.push_back(op.get<std::string>());
        seen.insert(loaded.back());
      }
    }
    for (const auto& op : applied_op_uuids) {
      if (!seen.count(op)) loaded.push_back(op);
    }
    applied_op_uuids = std::move(loaded);
    cut_to_newest(applied_op_uuids);
  }
  if (const Json* saved = member(*state, "revision"); saved) {
    if (auto r = non_negative_integer(*saved)) revision = std::max(revision, *r);
  }
}

SessionCheck WifiRuntime::check_session(const std::string& token) {
  if (token.empty()) return SessionCheck::failure("Jeton de session manquant.");
  const std::string digest = token_digest(token);
  auto it = std::find_if(sessions.begin(), sessions.end(),
                         [&](const Json& s) { return constant_time_equal(text_of(s, "token"), digest); });
  if (it == sessions.end()) return SessionCheck::failure("Session inconnue ou expirée.");
  Json& session = *it;
  if (is_true(session, "revoquee")) return SessionCheck::failure("Session révoquée par le Propriétaire.");
  const std::uint64_t t = now();
  if (integer_of(session, "expire_le_ms").value_or(0) < t) {
    session["revoquee"] = true;
    return SessionCheck::failure("Session expirée (durée maximale de 24 heures atteinte).");
  }
  auto last = integer_of(session, "derniere_activite_ms");
  std::uint64_t idle = !last ? t : (*last > t ? 0 : t - *last);
  if (idle > kSessionIdleMs) {
    session["revoquee"] = true;
    return SessionCheck::failure("Session expirée après 5 minutes d'inactivité.");
  }
  const std::string compte_id = text_of(session, "compte_id");
  auto account = std::find_if(comptes.begin(), comptes.end(), [&](const Json& a) { return text_of(a, "id") == compte_id; });
  if (account == comptes.end()) return SessionCheck::failure("Compte collaborateur introuvable.");
  // Revoked since this session opened, even if re-activated since: the session stays dead.
  if (!is_true(*account, "actif") || revocations_of(*account) != revocations_of(session)) {
    session["revoquee"] = true;
    return SessionCheck::failure("Ce compte a été révoqué par le Propriétaire.");
  }
  session["derniere_activite_ms"] = t;
  return SessionCheck::success(*account);
}

std::string WifiRuntime::create_session(const Json& account, const std::string& device_label) {
  const std::string token = new_session_token();
  const std::uint64_t t = now();
  sessions.push_back(Json{{"token", token_digest(token)},
                          {"compte_id", text_of(account, "id")},
                          {"identifiant", text_of(account, "identifiant")},
                          {"nom_complet", text_of(account, "nom_complet")},
                          {"role", text_of(account, "role", "operateur")},
                          {"device_label", device_label},
                          {"revocations", revocations_of(account)},
                          {"cree_le_ms", t},
                          {"derniere_activite_ms", t},
                          {"expire_le_ms", t + kSessionLifetimeMs},
                          {"revoquee", false}});
  save_state_file();
  return token;
}

void WifiRuntime::revoke_where(const std::function<bool(const std::string&)>& matches) {
  for (Json& s : sessions) {
    const std::string handle = text_of(s, "token");
    if (!handle.empty() && matches(handle)) s["revoquee"] = true;
  }
  save_state_file();
}

void WifiRuntime::logout(const std::string& token) {
  if (token.empty()) {
    save_state_file();
    return;
  }
  const std::string digest = token_digest(token);
  revoke_where([&](const std::string& handle) { return constant_time_equal(handle, digest); });
}

void WifiRuntime::revoke(const std::string& token_or_handle) {
  if (token_or_handle.empty()) {
    save_state_file();
    return;
  }
  const std::string digest = token_digest(token_or_handle);
  revoke_where([&](const std::string& handle) {
    // Both comparisons always run: no early exit that depends on the secret.
    bool by_handle = constant_time_equal(handle, token_or_handle);
    bool by_token = constant_time_equal(handle, digest);
    return by_handle || by_token;
  });
}

bool WifiRuntime::session_visible(const Json& s, std::uint64_t t) const {
  if (is_true(s, "revoquee")) return false;
  auto expire = integer_of(s, "expire_le_ms");
  auto last = integer_of(s, "derniere_activite_ms");
  return expire && *expire > t && last && *last + kSessionIdleMs >= t;
}

Json WifiRuntime::visible_sessions() const {
  const std::uint64_t t = now();
  Json out = Json::array();
  for (const Json& s : sessions) {
    if (session_visible(s, t)) out.push_back(s);
  }
  return out;
}

Json WifiRuntime::status() const {
  const bool actif = running.load();
  return Json{{"actif", actif},
              {"ip", ip},
              {"port", port},
              {"url_base", actif ? "http://" + ip + ":" + std::to_string(port) : std::string()},
              {"sessions", visible_sessions()},
              {"revision", revision}};
}

Json WifiRuntime::pull() {
  Json result = Json::object();
  result["mutations"] = std::move(mutations);
  mutations = Json::array();
  accounts_changed = false;
  invitations_changed = false;
  result["sessions"] = visible_sessions();
  result["revision"] = revision;
  return result;
}

void WifiRuntime::open_write_queue(const std::filesystem::path& file) {
  if (queue_) return;
  queue_ = std::make_unique<WriteQueue>(file);
  Json waiting = queue_->waiting_at_open();
  for (Json& m : mutations) waiting.push_back(std::move(m));
  mutations = std::move(waiting);
}

std::uint64_t WifiRuntime::queue_for_principal(Json entry) {
  const std::uint64_t seq = queue_ ? queue_->add(entry) : next_unqueued_seq_++;
  if (!queue_) entry["seq"] = seq;
  mutations.push_back(std::move(entry));
  return seq;
}

bool WifiRuntime::wait_kept(std::uint64_t seq) { return queue_ ? queue_->wait_durable(seq) : true; }

bool WifiRuntime::wait_kept(std::unique_lock<std::mutex>& hold, std::uint64_t seq) {
  hold.unlock();
  const bool kept = wait_kept(seq);
  hold.lock();
  return kept;
}

std::uint64_t WifiRuntime::queue_first_access(const Json& account) {
  accounts_changed = true;
  return queue_for_principal(Json{{"type", "premier_acces"},
                                  {"compte_id", text_of(account, "id")},
                                  {"sel_hex", text_of(account, "sel_hex")},
                                  {"pin_hash_hex", text_of(account, "pin_hash_hex")},
                                  {"mot_de_passe_hash_hex", text_of(account, "mot_de_passe_hash_hex")}});
}

std::uint64_t WifiRuntime::queue_invitation_state(const Json& invitation) {
  invitations_changed = true;
  return queue_for_principal(
      Json{{"type", "invitation"}, {"code", text_of(invitation, "code")}, {"statut", text_of(invitation, "statut")}});
}

void WifiRuntime::confirm(const std::vector<std::uint64_t>& seqs) {
  if (queue_) queue_->confirm(seqs);
}

std::string WifiRuntime::content_tag(const std::string& public_account_json) const {
  return run_tag_ + "-" + std::to_string(data_generation_) + "-" + security::sha256_hex(public_account_json).substr(0, 16);
}

bool WifiRuntime::is_applied(const std::string& op_uuid) const {
  return std::find(applied_op_uuids.begin(), applied_op_uuids.end(), op_uuid) != applied_op_uuids.end();
}

void WifiRuntime::remember_applied(const std::string& op_uuid) {
  applied_op_uuids.push_back(op_uuid);
  cut_to_newest(applied_op_uuids);
}

std::string WifiRuntime::new_challenge() {
  const std::string challenge = security::random_hex(32);
  const std::uint64_t t = now();
  while (!challenges_.empty() && (challenges_.size() >= net::limits::kChallengesKept || challenges_.front().second <= t))
    challenges_.pop_front();
  challenges_.emplace_back(token_digest(challenge), t + kChallengeLifetimeMs);
  return challenge;
}

bool WifiRuntime::take_challenge(const std::string& challenge) {
  if (challenge.empty()) return false;
  const std::string digest = token_digest(challenge);
  const std::uint64_t t = now();
  for (auto it = challenges_.begin(); it != challenges_.end(); ++it) {
    if (!constant_time_equal(it->first, digest)) continue;
    const bool fresh = it->second > t;
    challenges_.erase(it);
    return fresh;
  }
  return false;
}

}  // namespace domelia::wifi

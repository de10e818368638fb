/*
 * Holds the state the Wi-Fi host serves to devices and keeps it in step with the principal.
 * `apply_snapshot` and `apply_difference` merge the principal's tables, accounts and tombstones,
 * replay device mutations not yet pulled over them, and record each changed (table, id) pair in a
 * change log under a new data generation. `content_tag` embeds the run tag and that generation so
 * `changes_since` can later tell which records a device holding the tag still lacks. Sessions are
 * stored as token digests and checked for expiry, idleness and account revocation. Device writes
 * wait in `mutations`, and optionally a write queue, until `pull` hands them over. Sessions,
 * applied operation ids and the revision are saved to and merged back from a state file.
 */
#include "host/wifi/runtime.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/comptes/modules_autorises.h"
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
// Formats the current clock value, in milliseconds, with `store::format_instant`.
std::string WifiRuntime::timestamp() const { return store::format_instant(static_cast<std::int64_t>(now())); }

namespace {
void cut_to_newest(std::deque<std::string>& list) {
  while (list.size() > kAppliedOperationsKept) list.pop_front();
}

bool same_id(const Json& record, const std::string& id) { return text_of(record, "id") == id; }

// The account's revocation count, copied into each of its sessions when it opens.
std::uint64_t revocations_of(const Json& object) { return integer_of(object, "revocations").value_or(0); }
}  // namespace

// Applies one device mutation to a tables object. An upsert replaces the first record with the
// same "id" or appends the record; a delete removes every record with that id. A missing table
// becomes an empty array first. An empty table name, a non-array table or an upsert without an
// object record leaves the tables untouched. Example: with `{"t":[{"id":"a"}]}`, an upsert of
// `{"id":"b"}` into "t" gives two records, and then a delete of "a" leaves only "b".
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

namespace {
// Returns a pointer into `object`, so callers can move the value out, or nullptr when the key is
// absent.
Json* take(Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool is_training(const Json& record) { return record.is_object() && is_true(record, "est_formation"); }

bool same_marker(const Json& marker, const std::string& table, const std::string& id) {
  return text_of(marker, "table") == table && text_of(marker, "id") == id;
}

using Key = std::pair<std::string, std::string>;

Key key_of_marker(const Json& marker) { return {text_of(marker, "table"), text_of(marker, "id")}; }

// Markers of `fresh` that `old` lacks or holds otherwise. A marker gone is not a change a device
// must hear of: the record it names is gone either way.
void markers_new_in(const Json& old, const Json& fresh, std::set<Key>& changed) {
  // Keyed by (table, id); if `old` holds one key twice, the later marker is the one compared.
  std::map<Key, const Json*> before;
  if (old.is_array())
    for (const Json& m : old) before[key_of_marker(m)] = &m;
  for (const Json& m : fresh) {
    auto it = before.find(key_of_marker(m));
    if (it == before.end() || *it->second != m) changed.insert(key_of_marker(m));
  }
}

// Records of the tables `fresh` that `old` lacks, holds otherwise, or holds and `fresh` does not;
// false as soon as they are more than the change log keeps (`changed` is then left incomplete).
bool records_changed_between(const Json& old, const Json& fresh, std::set<Key>& changed) {
  std::set<std::string> names;
  if (old.is_object())
    for (const auto& [table, rows] : old.items()) names.insert(table);
  for (const auto& [table, rows] : fresh.items()) names.insert(table);
  static const Json kNone = Json::array();
  for (const std::string& table : names) {
    auto o = old.is_object() ? old.find(table) : old.end();
    auto f = fresh.find(table);
    const Json& before = o != old.end() && o->is_array() ? *o : kNone;
    const Json& after = f != fresh.end() && f->is_array() ? *f : kNone;
    if (before == after) continue;
    std::unordered_map<std::string, const Json*> by_id;
    by_id.reserve(before.size());
    for (const Json& r : before) by_id.emplace(text_of(r, "id"), &r);
    for (const Json& r : after) {
      const std::string id = text_of(r, "id");
      auto it = by_id.find(id);
      if (it == by_id.end() || *it->second != r) changed.emplace(table, id);
      if (it != by_id.end()) by_id.erase(it);
    }
    for (const auto& [id, r] : by_id) changed.emplace(table, id);
    if (changed.size() > kChangeLogEntries) return false;
  }
  return true;
}
}  // namespace

bool WifiRuntime::take_common(Json& from, std::set<Key>& changed, bool& structure_moved) {
  // Each field is read only when present with the right JSON type; otherwise the current value
  // stays.
  if (Json* v = take(from, "app_nom"); v && v->is_string()) app_nom = v->get<std::string>();
  if (Json* v = take(from, "app_version"); v && v->is_string()) app_version = v->get<std::string>();
  if (Json* v = take(from, "identifiant_paquet"); v && v->is_string()) identifiant_paquet = v->get<std::string>();
  bool data_moved = false;
  if (Json* v = take(from, "structure"); v && v->is_object()) {
    // `structure_moved` is written only when a structure arrives, so callers must start it at
    // false.
    structure_moved = *v != structure;
    data_moved = structure_moved;
    structure = std::move(*v);
  }
  // Accounts personalised on a device stay until the principal has pulled them.
  if (Json* v = take(from, "comptes"); v && v->is_array() && !accounts_changed) {
    comptes = std::move(*v);
    // After accounts are replaced, a session whose account is missing or no longer "actif" is
    // marked revoked.
    for (Json& s : sessions) {
      const std::string compte_id = text_of(s, "compte_id");
      bool active = std::any_of(comptes.begin(), comptes.end(),
                                [&](const Json& a) { return text_of(a, "id") == compte_id && is_true(a, "actif"); });
      if (!active) s["revoquee"] = true;
    }
  }
  if (Json* v = take(from, "invitations"); v && v->is_array() && !invitations_changed) invitations = std::move(*v);
  if (Json* v = take(from, "connexion_renforcee"); v && v->is_boolean()) connexion_renforcee = v->get<bool>();
  // Tombstones that differ count as a data move, and only markers new or altered in the incoming
  // list are logged.
  if (Json* v = take(from, "tombstones"); v && v->is_array()) {
    if (*v != tombstones) {
      data_moved = true;
      markers_new_in(tombstones, *v, changed);
    }
    tombstones = std::move(*v);
  }
  return data_moved;
}

void WifiRuntime::apply_snapshot(Json snapshot) {
  // Non-object snapshots are ignored entirely and do not bump the revision.
  if (!snapshot.is_object()) return;
  // The same content published again leaves the data generation, hence the devices' tags, as they are.
  // One comparison per publish, against hashing the tables on every device's refresh; the tables that
  // differ are then compared record by record, so devices still get only what changed.
  std::set<Key> changed;
  bool structure_moved = false;
  bool data_moved = take_common(snapshot, changed, structure_moved);
  // Device writes not yet pulled stay visible to devices over the principal's older copy.
  if (Json* v = take(snapshot, "tables"); v && v->is_object()) {
    Json fresh = std::move(*v);
    // Training records stay on the principal: devices never see them, whatever the snapshot holds.
    for (auto& [table, rows] : fresh.items()) {
      if (!rows.is_array()) continue;
      rows.erase(std::remove_if(rows.begin(), rows.end(), is_training), rows.end());
    }
    // Replaying every pending mutation makes device writes not yet pulled win over the principal's
    // copy before the comparison.
    for (const Json& m : mutations) replay_mutation(fresh, m);
    if (fresh != tables) {
      data_moved = true;
      // A change too large for the log (the first snapshot, a restore) starts it afresh.
      if (!records_changed_between(tables, fresh, changed)) {
        data_changed();
        structure_generation_ = data_generation_;
        data_moved = false;
      }
    }
    tables = std::move(fresh);
    // All cached positions refer to the replaced arrays, so every index is dropped.
    indexes_.clear();
  }
  if (data_moved) log_changes(changed, structure_moved);
  // The revision rises on every accepted call, even when nothing changed.
  ++revision;
}

void WifiRuntime::apply_difference(Json difference) {
  if (!difference.is_object()) return;
  std::set<Key> changed;  // what devices holding an older tag are sent
  bool structure_moved = false;
  bool data_moved = take_common(difference, changed, structure_moved);
  // Each list is looked through once for all its changes, whatever their number.
  std::map<std::string, std::map<std::string, Json>> written;   // table -> id -> record
  std::map<std::string, std::set<std::string>> gone;            // table -> ids
  if (Json* v = take(difference, "tables"); v && v->is_object()) {
    for (auto& [table, rows] : v->items()) {
      if (!rows.is_array()) continue;
      for (Json& record : rows) {
        const std::string id = text_of(record, "id");
        // Non-object records and records without an id are skipped.
        if (!record.is_object() || id.empty()) continue;
        // A training record in a difference is treated as a removal, so devices lose any copy they
        // hold.
        if (is_training(record)) gone[table].insert(id);
        else written[table][id] = std::move(record);
      }
    }
  }
  if (Json* v = take(difference, "retires"); v && v->is_array())
    for (const Json& r : *v)
      if (!text_of(r, "table").empty() && !text_of(r, "id").empty()) gone[text_of(r, "table")].insert(text_of(r, "id"));
  std::vector<Json> markers_added;
  if (Json* v = take(difference, "tombstones_ajoutes"); v && v->is_array())
    for (Json& marker : *v) {
      const std::string table = text_of(marker, "table"), id = text_of(marker, "id");
      if (table.empty() || id.empty()) continue;
      gone[table].insert(id);
      // A new marker wins over a write of the same record in the same difference.
      written[table].erase(id);
      markers_added.push_back(std::move(marker));
    }
  std::vector<std::pair<std::string, std::string>> markers_gone;
  if (Json* v = take(difference, "tombstones_retires"); v && v->is_array())
    for (const Json& r : *v)
      if (!text_of(r, "table").empty() && !text_of(r, "id").empty()) markers_gone.emplace_back(text_of(r, "table"), text_of(r, "id"));
  // A record written again has no marker any more.
  for (const auto& [table, records] : written)
    for (const auto& [id, record] : records) markers_gone.emplace_back(table, id);

  // `touched` limits the mutation replay at the end to records this difference affected.
  std::set<std::pair<std::string, std::string>> touched;
  for (auto& [table, records] : written)
    for (auto& [id, record] : records) touched.emplace(table, id);
  for (const auto& [table, ids] : gone)
    for (const auto& id : ids) touched.emplace(table, id);

  for (const auto& table : [&] {
         std::set<std::string> names;
         for (const auto& [t, r] : written) names.insert(t);
         for (const auto& [t, r] : gone) names.insert(t);
         return names;
       }()) {
    Json& list = tables[table];
    if (list.is_null()) list = Json::array();
    if (!list.is_array()) continue;
    if (auto g = gone.find(table); g != gone.end()) {
      std::set<std::string> present;
      // Only ids actually present are removed and logged, so removing an unknown record changes
      // nothing.
      for (const std::string& id : g->second)
        if (find_record(table, id)) present.insert(id);
      if (!present.empty()) {
        // The list shrinks, so its cached size no longer matches and `index_of` rebuilds on the
        // next lookup.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Json& r) { return present.count(text_of(r, "id")) > 0; }),
                   list.end());
        for (const std::string& id : present) changed.emplace(table, id);
        data_moved = true;
      }
    }
    if (auto w = written.find(table); w != written.end()) {
      for (auto& [id, record] : w->second) {
        if (Json* stored = find_record(table, id)) {
          // An identical record is neither stored nor logged.
          if (*stored == record) continue;
          *stored = std::move(record);
        } else {
          append_record(table, std::move(record));
        }
        data_moved = true;
        changed.emplace(table, id);
      }
    }
  }

  if (tombstones.is_array()) {
    const std::size_t before = tombstones.size();
    // Removes markers that are withdrawn or rewritten, and markers about to be replaced by an
    // added one, so no (table, id) is listed twice.
    tombstones.erase(std::remove_if(tombstones.begin(), tombstones.end(),
                                    [&](const Json& t) {
                                      for (const auto& [table, id] : markers_gone)
                                        if (same_marker(t, table, id)) return true;
                                      for (const Json& added : markers_added)
                                        if (same_marker(t, text_of(added, "table"), text_of(added, "id"))) return true;
                                      return false;
                                    }),
                     tombstones.end());
    data_moved = data_moved || tombstones.size() != before || !markers_added.empty();
  } else {
    // A non-array tombstones value is replaced with an empty list before markers are added.
    tombstones = Json::array();
  }
  for (Json& marker : markers_added) {
    changed.insert(key_of_marker(marker));
    tombstones.push_back(std::move(marker));
  }

  // Device writes not yet pulled stay as the devices wrote them over the principal's older copy.
  for (const Json& m : mutations) {
    const std::string table = text_of(m, "table");
    const Json* record = member(m, "record");
    const std::string id = record ? text_of(*record, "id") : text_of(m, "id");
    // Only mutations for touched records are replayed, so device writes win over the principal's
    // new copy. The table's index is dropped because `replay_mutation` bypasses it.
    if (touched.count({table, id})) {
      replay_mutation(tables, m);
      indexes_.erase(table);
    }
  }
  if (data_moved) log_changes(changed, structure_moved);
  ++revision;
}

// Builds an id-to-position map lazily and rebuilds it when the list size differs from the cached
// one. Example: an index built at 3 records and a list now holding 4 is rebuilt. For a duplicate
// id, the first position is kept. Positions can still be stale at an equal size, which
// `find_record` checks.
const WifiRuntime::TableIndex& WifiRuntime::index_of(const std::string& table, const Json& list) const {
  TableIndex& index = indexes_[table];
  if (index.size != list.size() || index.positions.size() > list.size()) {
    index.positions.clear();
    index.positions.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) index.positions.emplace(text_of(list[i], "id"), i);
    index.size = list.size();
  }
  return index;
}

// Returns nullptr for a missing or non-array table. A hit is verified against the record's own id,
// because the list can be reordered without a size change.
const Json* WifiRuntime::find_record(const std::string& table, const std::string& id) const {
  auto list = tables.find(table);
  if (list == tables.end() || !list->is_array()) return nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const TableIndex& index = index_of(table, *list);
    auto it = index.positions.find(id);
    if (it == index.positions.end()) return nullptr;
    if (it->second < list->size() && text_of((*list)[it->second], "id") == id) return &(*list)[it->second];
    // A second attempt rebuilds the index; if it still misses, nullptr is returned.
    indexes_.erase(table);  // the list moved under the index: taken again once
  }
  return nullptr;
}

Json* WifiRuntime::find_record(const std::string& table, const std::string& id) {
  // Shares the lookup with the const overload and drops const from its result.
  return const_cast<Json*>(std::as_const(*this).find_record(table, id));
}

// Returns false when the record is absent. Otherwise every record with that id is removed and the
// table's index is dropped.
bool WifiRuntime::remove_record(const std::string& table, const std::string& id) {
  auto list = tables.find(table);
  if (list == tables.end() || !list->is_array() || !find_record(table, id)) return false;
  list->erase(std::remove_if(list->begin(), list->end(), [&](const Json& r) { return same_id(r, id); }), list->end());
  indexes_.erase(table);
  return true;
}

void WifiRuntime::append_record(const std::string& table, Json record) {
  Json& list = tables[table];
  if (list.is_null()) list = Json::array();
  const std::string id = text_of(record, "id");
  // Brings the index up to date for the list as it is before the push, so the new record's
  // position can be added without a rebuild.
  const TableIndex& current = index_of(table, list);
  (void)current;
  list.push_back(std::move(record));
  TableIndex& index = indexes_[table];
  index.positions[id] = list.size() - 1;
  index.size = list.size();
}

// Each call opens one new generation shared by all its keys. The log is then trimmed, oldest
// first, by entry count and by an estimate of bytes. Example: if part of generation 7 is trimmed,
// `log_floor_` becomes 7. Tags at 6 are then refused, while a tag at 7 still gets every later
// change.
void WifiRuntime::log_changes(const std::set<Key>& changed, bool structure_moved) {
  ++data_generation_;
  if (structure_moved) structure_generation_ = data_generation_;
  for (const auto& [table, id] : changed) {
    change_log_bytes_ += sizeof(Change) + table.size() + id.size();
    change_log_.push_back(Change{data_generation_, table, id});
  }
  while (!change_log_.empty() && (change_log_.size() > kChangeLogEntries || change_log_bytes_ > kChangeLogBytes)) {
    const Change& oldest = change_log_.front();
    // The changes of that generation are no longer all known: tags from before it get everything.
    log_floor_ = std::max(log_floor_, oldest.generation);
    change_log_bytes_ -= sizeof(Change) + oldest.table.size() + oldest.id.size();
    change_log_.pop_front();
  }
}

void WifiRuntime::record_changed(const std::string& table, const std::string& id) { log_changes({{table, id}}, false); }

// Empties the log and sets the floor to the new generation, so only tags issued from now on pass
// `changes_since`.
void WifiRuntime::data_changed() {
  ++data_generation_;
  change_log_.clear();
  change_log_bytes_ = 0;
  log_floor_ = data_generation_;
}

// Accounts with every module give "tout". Others give the first 8 hex digits of the SHA-256 of
// their ids, each followed by a comma (for example "a,b,"), so the list order affects the key.
std::string WifiRuntime::modules_key(const Json& account) {
  if (comptes::tous_les_modules(account)) return "tout";
  std::string ids;
  for (const std::string& id : comptes::modules_autorises(account)) ids += id + ",";
  return security::sha256_hex(ids).substr(0, 8);
}

std::optional<WifiRuntime::ChangesSince> WifiRuntime::changes_since(const std::string& tag,
                                                                    const std::string& modules_key) const {
  // run-generation-account-modules, as content_tag writes it.
  const std::size_t a = tag.find('-');
  const std::size_t b = a == std::string::npos ? a : tag.find('-', a + 1);
  const std::size_t c = b == std::string::npos ? b : tag.find('-', b + 1);
  // Example tag: "R-12-<16 hex>-tout". The run part must equal `run_tag_` exactly, and the modules
  // part must equal the current key. The account hash between b and c is not compared here.
  if (c == std::string::npos || tag.compare(0, a, run_tag_) != 0 || a != run_tag_.size()) return std::nullopt;
  if (tag.substr(c + 1) != modules_key) return std::nullopt;
  const std::string digits = tag.substr(a + 1, b - a - 1);
  // At most 18 digits keeps `stoull` within 64 bits.
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::uint64_t generation = std::stoull(digits);
  // A generation ahead of the current one, or below the floor, gets no incremental answer.
  if (generation > data_generation_ || generation < log_floor_) return std::nullopt;
  ChangesSince since;
  since.structure = structure_generation_ > generation;
  // Walks the log from newest to oldest while entries are newer than the tag; the set merges
  // repeated keys.
  for (auto it = change_log_.rbegin(); it != change_log_.rend() && it->generation > generation; ++it)
    since.keys.emplace(it->table, it->id);
  return since;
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
    // A session is kept only if it is an object, not revoked, and has an expiry still in the
    // future.
    return s.is_object() && !is_true(s, "revoquee") && expire && *expire > t;
  };
  if (const Json* saved = member(*state, "sessions"); saved && saved->is_array()) {
    // A session held in memory is newer than its saved copy (activity times are not saved by
    // every request), so a stop and start within one run keeps it as it is.
    Json merged = Json::array();
    std::unordered_set<std::string> seen;
    for (const Json& s : sessions) {
      if (keep(s)) merged.push_back(s);
      // The token is marked as seen even when the in-memory session is dropped, so its saved copy
      // is not revived either.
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
    // Saved ids come first, followed by in-memory ids not already saved; trimming then keeps the
    // newest.
    for (const auto& op : applied_op_uuids) {
      if (!seen.count(op)) loaded.push_back(op);
    }
    applied_op_uuids = std::move(loaded);
    cut_to_newest(applied_op_uuids);
  }
  if (const Json* saved = member(*state, "revision"); saved) {
    // Taking the maximum keeps the revision from going backward.
    if (auto r = non_negative_integer(*saved)) revision = std::max(revision, *r);
  }
}

SessionCheck WifiRuntime::check_session(const std::string& token) {
  if (token.empty()) return SessionCheck::failure("Jeton de session manquant.");
  const std::string digest = token_digest(token);
  // Sessions hold only token digests, and the comparison runs in constant time.
  auto it = std::find_if(sessions.begin(), sessions.end(),
                         [&](const Json& s) { return constant_time_equal(text_of(s, "token"), digest); });
  if (it == sessions.end()) return SessionCheck::failure("Session inconnue ou expirée.");
  Json& session = *it;
  if (is_true(session, "revoquee")) return SessionCheck::failure("Session révoquée par le Propriétaire.");
  const std::uint64_t t = now();
  // A missing expiry counts as 0, so it is treated as already expired.
  if (integer_of(session, "expire_le_ms").value_or(0) < t) {
    session["revoquee"] = true;
    return SessionCheck::failure("Session expirée (durée maximale de 24 heures atteinte).");
  }
  auto last = integer_of(session, "derniere_activite_ms");
  // With no recorded activity, the idle time equals `t` and exceeds any window. An activity time
  // in the future counts as 0.
  std::uint64_t idle = !last ? t : (*last > t ? 0 : t - *last);
  if (idle > kSessionIdleMs) {
    session["revoquee"] = true;
    return SessionCheck::failure("Session expirée après 5 minutes d'inactivité.");
  }
  const std::string compte_id = text_of(session, "compte_id");
  auto account = std::find_if(comptes.begin(), comptes.end(), [&](const Json& a) { return text_of(a, "id") == compte_id; });
  // A missing account fails without marking the session revoked.
  if (account == comptes.end()) return SessionCheck::failure("Compte collaborateur introuvable.");
  // Revoked since this session opened, even if re-activated since: the session stays dead.
  if (!is_true(*account, "actif") || revocations_of(*account) != revocations_of(session)) {
    session["revoquee"] = true;
    return SessionCheck::failure("Ce compte a été révoqué par le Propriétaire.");
  }
  // The activity time is updated in memory only; the state file is not written here.
  session["derniere_activite_ms"] = t;
  return SessionCheck::success(*account);
}

std::string WifiRuntime::create_session(const Json& account, const std::string& device_label) {
  // The raw token is returned to the caller and only its digest is stored, then the sessions are
  // saved at once.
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
    // Matches on the stored digest; sessions without one are skipped. The state file is written
    // even when nothing matched.
    if (!handle.empty() && matches(handle)) s["revoquee"] = true;
  }
  save_state_file();
}

void WifiRuntime::logout(const std::string& token) {
  // An empty token revokes nothing but still saves the state.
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
  // Accepts either a raw token, which is hashed, or the stored digest itself.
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
  // Unlike `check_session`, this only filters and marks nothing revoked; an activity exactly
  // `kSessionIdleMs` old still counts as visible.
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
  // Hands over the pending mutations and leaves an empty list behind.
  result["mutations"] = std::move(mutations);
  mutations = Json::array();
  // Clearing these flags lets the next snapshot or difference replace accounts and invitations
  // again.
  accounts_changed = false;
  invitations_changed = false;
  result["sessions"] = visible_sessions();
  result["revision"] = revision;
  return result;
}

void WifiRuntime::open_write_queue(const std::filesystem::path& file) {
  // Opens only once. Entries left waiting in the queue file come first, followed by mutations
  // queued in memory before opening.
  if (queue_) return;
  queue_ = std::make_unique<WriteQueue>(file);
  Json waiting = queue_->waiting_at_open();
  for (Json& m : mutations) waiting.push_back(std::move(m));
  mutations = std::move(waiting);
}

std::uint64_t WifiRuntime::queue_for_principal(Json entry) {
  // Without a queue, sequence numbers come from a local counter and are written into the entry as
  // "seq".
  const std::uint64_t seq = queue_ ? queue_->add(entry) : next_unqueued_seq_++;
  if (!queue_) entry["seq"] = seq;
  mutations.push_back(std::move(entry));
  return seq;
}

// Without a queue, there is nothing to wait for and the result is true.
bool WifiRuntime::wait_kept(std::uint64_t seq) { return queue_ ? queue_->wait_durable(seq) : true; }

bool WifiRuntime::wait_kept(std::unique_lock<std::mutex>& hold, std::uint64_t seq) {
  // The caller's lock is released during the wait and taken again afterwards, so runtime state may
  // have changed by the time this returns.
  hold.unlock();
  const bool kept = wait_kept(seq);
  hold.lock();
  return kept;
}

std::uint64_t WifiRuntime::queue_first_access(const Json& account) {
  // Stops incoming accounts from overwriting this device-side change until `pull` has delivered
  // it.
  accounts_changed = true;
  return queue_for_principal(Json{{"type", "premier_acces"},
                                  {"compte_id", text_of(account, "id")},
                                  {"sel_hex", text_of(account, "sel_hex")},
                                  {"pin_hash_hex", text_of(account, "pin_hash_hex")},
                                  {"mot_de_passe_hash_hex", text_of(account, "mot_de_passe_hash_hex")}});
}

std::uint64_t WifiRuntime::queue_invitation_state(const Json& invitation) {
  // Stops incoming invitations from overwriting this change until `pull` has delivered it.
  invitations_changed = true;
  return queue_for_principal(
      Json{{"type", "invitation"}, {"code", text_of(invitation, "code")}, {"statut", text_of(invitation, "statut")}});
}

void WifiRuntime::confirm(const std::vector<std::uint64_t>& seqs) {
  if (queue_) queue_->confirm(seqs);
}

std::string WifiRuntime::content_tag(const std::string& public_account_json, const std::string& modules_key) const {
  // Gives "run-generation-accounthash-modules"; the account hash is the first 16 hex digits of the
  // SHA-256 of `public_account_json`.
  return run_tag_ + "-" + std::to_string(data_generation_) + "-" + security::sha256_hex(public_account_json).substr(0, 16) +
         "-" + modules_key;
}

bool WifiRuntime::is_applied(const std::string& op_uuid) const {
  // A linear search, bounded by kAppliedOperationsKept.
  return std::find(applied_op_uuids.begin(), applied_op_uuids.end(), op_uuid) != applied_op_uuids.end();
}

void WifiRuntime::remember_applied(const std::string& op_uuid) {
  applied_op_uuids.push_back(op_uuid);
  cut_to_newest(applied_op_uuids);
}

std::string WifiRuntime::new_challenge() {
  const std::string challenge = security::random_hex(32);
  const std::uint64_t t = now();
  // Drops from the front while the list is full or its oldest entry has expired. Only the front is
  // checked, since entries are appended in time order.
  while (!challenges_.empty() && (challenges_.size() >= net::limits::kChallengesKept || challenges_.front().second <= t))
    challenges_.pop_front();
  // Only a digest of the challenge is kept, with its expiry.
  challenges_.emplace_back(token_digest(challenge), t + kChallengeLifetimeMs);
  return challenge;
}

bool WifiRuntime::take_challenge(const std::string& challenge) {
  if (challenge.empty()) return false;
  const std::string digest = token_digest(challenge);
  const std::uint64_t t = now();
  // A matching challenge is removed whether or not it has expired, so each one works at most once.
  // The result is true only before its expiry.
  for (auto it = challenges_.begin(); it != challenges_.end(); ++it) {
    if (!constant_time_equal(it->first, digest)) continue;
    const bool fresh = it->second > t;
    challenges_.erase(it);
    return fresh;
  }
  return false;
}

}  // namespace domelia::wifi

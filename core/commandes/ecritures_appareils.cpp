#include "core/commandes/ecritures_appareils.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/store/module_rows.h"
#include "core/store/records.h"
#include "core/store/tombstones.h"

namespace domelia::commandes {

using nlohmann::json;

namespace {

std::string text_of(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool known_table(const std::string& table) {
  try {
    store::module_for_table(table);
    return true;
  } catch (const store::StoreError&) {
    return false;
  }
}

struct Write {
  std::size_t index = 0;  // in the mutations given
  bool upsert = true;
  std::string table;
  std::string id;
  json record;
  std::string user;
};

// The write a mutation asks for, once its shape, its table and its writer pass; nothing otherwise.
std::optional<Write> checked_write(const Gate& gate, const json& m, std::map<std::string, Result<Actor>>& actors) {
  if (!m.is_object()) return std::nullopt;
  Write w;
  w.table = text_of(m, "table");
  const std::string type = text_of(m, "type");
  if (w.table.empty() || !known_table(w.table)) return std::nullopt;
  if (type == "upsert") {
    auto record = m.find("record");
    if (record == m.end() || !record->is_object()) return std::nullopt;
    w.record = *record;
    w.id = text_of(w.record, "id");
    const std::string op = text_of(m, "op_uuid");
    if (!op.empty()) w.record["op_uuid"] = op;
    if (w.id.empty() || text_of(w.record, "op_uuid").empty()) return std::nullopt;
    // Practice records never come from the host; the record's own system members stay as sent.
    w.record["est_formation"] = false;
  } else if (type == "delete") {
    w.upsert = false;
    w.id = text_of(m, "id");
    if (w.id.empty()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // The host names the writer it authenticated; a mutation without one is not from a session.
  const std::string identifiant = text_of(m, "utilisateur");
  auto found = actors.find(identifiant);
  if (found == actors.end()) found = actors.emplace(identifiant, gate.device_actor(identifiant)).first;
  const Result<Actor>& actor = found->second;
  if (!actor) return std::nullopt;
  if (!actor.value.permissions.has(w.upsert ? roles::Permission::peutEcrire : roles::Permission::peutSupprimer))
    return std::nullopt;
  w.user = actor.value.identifiant;
  return w;
}

void apply(store::Database& db, std::chrono::system_clock::time_point now, const Write& w) {
  if (w.upsert) {
    store::save_record_in(db, now, w.table, w.record, w.user);
    return;
  }
  // Pulled again after it was applied: the record is gone and marked, nothing more to do.
  if (!store::find_row(db, store::module_for_table(w.table), w.id) && store::has_tombstone(db, w.table, w.id)) return;
  store::delete_records_in(db, now, w.table, {w.id}, w.user);
}

}  // namespace

EcrituresAppliquees appliquer_ecritures_appareils(const Gate& gate, const json& mutations) {
  EcrituresAppliquees result;
  if (!mutations.is_array() || mutations.empty()) return result;
  std::map<std::string, Result<Actor>> actors;
  std::vector<Write> writes;
  for (std::size_t i = 0; i < mutations.size(); ++i) {
    if (auto w = checked_write(gate, mutations[i], actors)) {
      w->index = i;
      writes.push_back(std::move(*w));
    } else {
      ++result.ecartees;
    }
  }
  // A write that fails holds back the later writes of the same record (their order matters), not the
  // others: one record the store refuses does not stop every device.
  std::vector<std::size_t> failed;  // indexes in `writes`
  store::Store& store = gate.store();
  try {
    store.write([&](store::Database& db) {
      failed.clear();  // the write runs again when SQLite undid the commit it shared with others
      std::set<std::pair<std::string, std::string>> held;
      const auto now = store.now();
      for (std::size_t i = 0; i < writes.size(); ++i) {
        auto key = std::make_pair(writes[i].table, writes[i].id);
        if (held.count(key)) {
          failed.push_back(i);
          continue;
        }
        db.savepoint();
        try {
          apply(db, now, writes[i]);
          db.release_savepoint();
        } catch (const store::StoreError&) {
          if (!db.in_transaction()) throw;
          db.rollback_to_savepoint();
          held.insert(std::move(key));
          failed.push_back(i);
        }
      }
    });
  } catch (const std::exception&) {
    // Nothing was committed: every write is kept.
    failed.clear();
    for (std::size_t i = 0; i < writes.size(); ++i) failed.push_back(i);
  }
  result.appliquees = writes.size() - failed.size();
  for (std::size_t i : failed) result.restantes.push_back(mutations[writes[i].index]);
  return result;
}

}  // namespace domelia::commandes

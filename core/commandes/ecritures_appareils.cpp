#include "core/commandes/ecritures_appareils.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "core/comptes/comptes.h"
#include "core/journal/journal.h"
#include "core/security/hex.h"
#include "core/store/module_rows.h"
#include "core/store/records.h"
#include "core/store/settings.h"
#include "core/store/tombstones.h"

namespace domelia::commandes {

using nlohmann::json;

namespace {

std::string text_of(const json& object, const char* key) {
  if (!object.is_object()) return {};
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

enum class Kind { upsert, remove, first_access, invitation };

struct Write {
  std::size_t index = 0;  // in the mutations given
  Kind kind = Kind::upsert;
  std::string table;
  std::string id;  // the record's, the account's (first access) or the invitation's code
  json record;
  std::string user;
};

struct Refusal {
  std::size_t index = 0;
  std::string user;
  std::string target;
  std::string reason;
};

const Requirement& requirement_of(Kind kind) {
  static const Requirement write = Requirement::allowed(roles::Permission::peutEcrire, "wifi_ecriture_lecteur");
  static const Requirement remove = Requirement::allowed(roles::Permission::peutSupprimer, "wifi_suppression_operateur");
  return kind == Kind::remove ? remove : write;
}

// The write an entry asks for once its shape, its table and its writer pass; the reason otherwise.
std::variant<Write, std::string> checked_write(const Gate& gate, const json& m,
                                               std::map<std::pair<std::string, Kind>, Result<Actor>>& actors) {
  if (!m.is_object()) return std::string("Écriture d'appareil illisible.");
  Write w;
  const std::string type = text_of(m, "type");
  if (type == "premier_acces" || type == "invitation") {
    // Reported by the host itself, not by a device's session: the core's own intake.
    w.kind = type == "invitation" ? Kind::invitation : Kind::first_access;
    w.id = text_of(m, type == "invitation" ? "code" : "compte_id");
    w.record = m;
    return w;
  }
  if (type != "upsert" && type != "delete") return std::string("Type de mutation inconnu.");
  w.table = text_of(m, "table");
  if (w.table.empty() || !known_table(w.table)) return "Table inconnue : « " + w.table + " ».";
  if (type == "upsert") {
    auto record = m.find("record");
    if (record == m.end() || !record->is_object()) return std::string("Enregistrement manquant.");
    w.record = *record;
    w.id = text_of(w.record, "id");
    const std::string op = text_of(m, "op_uuid");
    if (!op.empty()) w.record["op_uuid"] = op;
    if (w.id.empty() || text_of(w.record, "op_uuid").empty())
      return std::string("Écriture d'appareil incomplète (id ou op_uuid manquant).");
    // Practice records never come from the host; the record's own system members stay as sent.
    w.record["est_formation"] = false;
  } else {
    w.kind = Kind::remove;
    w.id = text_of(m, "id");
    if (w.id.empty()) return std::string("Identifiant à supprimer manquant.");
  }
  // The host names the writer it authenticated; the gate checks that account and its permission.
  const std::string identifiant = text_of(m, "utilisateur");
  auto key = std::make_pair(identifiant, w.kind);
  auto found = actors.find(key);
  if (found == actors.end()) found = actors.emplace(key, gate.device_actor(identifiant, requirement_of(w.kind))).first;
  const Result<Actor>& actor = found->second;
  if (!actor) return actor.error;
  w.user = actor.value.identifiant;
  return w;
}

bool hex_non_vide(const std::string& text) { return !text.empty() && security::from_hex(text).has_value(); }

// Only a device's first access comes back from the host: the credentials the collaborator set,
// once. Role, state and names stay the principal's.
void take_first_access(store::Database& db, const json& venu, const std::string& compte_id) {
  auto compte = comptes::read_account(db, compte_id);
  if (!compte || compte_id.empty()) return;
  auto premier = compte->find("premier_acces");
  if (premier == compte->end() || !premier->is_boolean() || !premier->get<bool>()) return;
  const std::string sel = text_of(venu, "sel_hex");
  const std::string pin = text_of(venu, "pin_hash_hex");
  const std::string mdp = text_of(venu, "mot_de_passe_hash_hex");
  if (!hex_non_vide(sel) || !hex_non_vide(pin) || !hex_non_vide(mdp)) return;
  (*compte)["sel_hex"] = sel;
  (*compte)["pin_hash_hex"] = pin;
  (*compte)["mot_de_passe_hash_hex"] = mdp;
  (*compte)["premier_acces"] = false;
  comptes::write_account(db, *compte);
}

// Invitation states only move forward; an invitation the owner cancelled stays cancelled.
int rang_statut(const std::string& statut) {
  if (statut == "active") return 0;
  if (statut == "reservee") return 1;
  if (statut == "expiree" || statut == "consommee" || statut == "annulee") return 2;
  return -1;
}

void take_invitation_state(store::Database& db, const std::string& code, const std::string& statut) {
  auto stockees = store::read_value(db, store::KeyValueTable::meta, "invitations_equipe");
  if (!stockees || !stockees->is_array() || code.empty()) return;
  for (json& invitation : *stockees) {
    if (text_of(invitation, "code") != code) continue;
    if (rang_statut(statut) <= rang_statut(text_of(invitation, "statut"))) return;
    invitation["statut"] = statut;
    store::write_value(db, store::KeyValueTable::meta, "invitations_equipe", *stockees);
    return;
  }
}

void apply(store::Database& db, std::chrono::system_clock::time_point now, const Write& w) {
  switch (w.kind) {
    case Kind::upsert:
      store::save_record_in(db, now, w.table, w.record, w.user);
      return;
    case Kind::remove:
      // Pulled again after it was applied: the record is gone and marked, nothing more to do.
      if (!store::find_row(db, store::module_for_table(w.table), w.id) && store::has_tombstone(db, w.table, w.id)) return;
      store::delete_records_in(db, now, w.table, {w.id}, w.user);
      return;
    case Kind::first_access:
      take_first_access(db, w.record, w.id);
      return;
    case Kind::invitation:
      take_invitation_state(db, w.id, text_of(w.record, "statut"));
      return;
  }
}

}  // namespace

EcrituresAppliquees appliquer_ecritures_appareils(const Gate& gate, const json& mutations) {
  EcrituresAppliquees result;
  if (!mutations.is_array() || mutations.empty()) return result;
  std::map<std::pair<std::string, Kind>, Result<Actor>> actors;
  std::vector<Write> writes;
  std::vector<Refusal> refusals;
  for (std::size_t i = 0; i < mutations.size(); ++i) {
    auto checked = checked_write(gate, mutations[i], actors);
    if (auto* w = std::get_if<Write>(&checked)) {
      w->index = i;
      writes.push_back(std::move(*w));
      continue;
    }
    const json& m = mutations[i];
    const std::string id = text_of(m, "id").empty() ? text_of(m.is_object() ? m.value("record", json()) : json(), "id")
                                                    : text_of(m, "id");
    refusals.push_back({i, text_of(m, "utilisateur"), text_of(m, "table") + " " + id, std::get<std::string>(checked)});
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
      for (const Refusal& r : refusals)
        journal::append(db, now, r.user.empty() ? "appareil" : r.user, kEcritureRefusee, r.target, r.reason);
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
    // Nothing was committed: every entry is kept, the refused ones to be journalled next time.
    std::vector<std::size_t> all;
    for (const Refusal& r : refusals) all.push_back(r.index);
    for (const Write& w : writes) all.push_back(w.index);
    std::sort(all.begin(), all.end());
    for (std::size_t i : all) result.restantes.push_back(mutations[i]);
    return result;
  }
  result.refusees = refusals.size();
  std::size_t device_writes = 0;
  for (const Write& w : writes) device_writes += w.kind == Kind::upsert || w.kind == Kind::remove;
  for (std::size_t i : failed) {
    device_writes -= writes[i].kind == Kind::upsert || writes[i].kind == Kind::remove;
    result.restantes.push_back(mutations[writes[i].index]);
  }
  result.appliquees = device_writes;
  return result;
}

}  // namespace domelia::commandes

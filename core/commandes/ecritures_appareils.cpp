#include "core/commandes/ecritures_appareils.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "core/comptes/comptes.h"
#include "core/fiches/fiches.h"
#include "core/journal/journal.h"
#include "core/security/hex.h"
#include "core/store/module_rows.h"
#include "core/store/operations.h"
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
  std::string op;  // a device write's operation id
  std::string user;
};

struct Refusal {
  std::size_t index = 0;
  std::string user;
  std::string target;
  std::string reason;
};

using Authors = std::map<std::tuple<std::string, std::string, std::string>, Result<Actor>>;

// The write an entry asks for once its shape, its table and its writer pass; the reason otherwise.
// Each writer and write type is checked once per batch, by the gate, against `accounts`.
std::variant<Write, std::string> checked_write(const std::vector<json>& accounts, const json& m, Authors& authors) {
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
  w.op = text_of(m, "op_uuid");
  w.table = text_of(m, "table");
  if (w.table.empty() || !known_table(w.table)) return "Table inconnue : « " + w.table + " ».";
  if (type == "upsert") {
    auto record = m.find("record");
    if (record == m.end() || !record->is_object()) return std::string("Enregistrement manquant.");
    w.record = *record;
    w.id = text_of(w.record, "id");
    if (!w.op.empty()) w.record["op_uuid"] = w.op;
    w.op = text_of(w.record, "op_uuid");
    if (w.id.empty() || w.op.empty())
      return std::string("Écriture d'appareil incomplète (id ou op_uuid manquant).");
    // Practice records never come from the host; the record's own system members stay as sent.
    w.record["est_formation"] = false;
  } else {
    w.kind = Kind::remove;
    w.id = text_of(m, "id");
    if (w.id.empty()) return std::string("Identifiant à supprimer manquant.");
  }
  // The host names the writer it authenticated; the gate checks that account and its permission.
  auto key = std::make_tuple(text_of(m, "utilisateur"), type, w.table);
  auto found = authors.find(key);
  if (found == authors.end())
    found = authors.emplace(key, Gate::device_actor(accounts, std::get<0>(key), type, w.table)).first;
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
      // Pulled again after it was applied (a power cut between the store's commit and the queue's
      // confirmation): what was written since stands.
      if (store::operation_applied(db, w.op, w.table, w.id)) return;
      fiches::save_record_in(db, now, w.table, w.record, w.user);
      return;
    case Kind::remove:
      // Pulled again after it was applied: the record is gone and marked, or made again since.
      if (!store::find_row(db, store::module_for_table(w.table), w.id) && store::has_tombstone(db, w.table, w.id)) return;
      fiches::delete_records_in(db, now, w.table, {w.id}, w.user, w.op);
      return;
    case Kind::first_access:
      take_first_access(db, w.record, w.id);
      return;
    case Kind::invitation:
      take_invitation_state(db, w.id, text_of(w.record, "statut"));
      return;
  }
}

// One batch, in one transaction: the writers checked against the accounts as this transaction reads
// them, the refusals journalled, the writes applied. Indexes are those of `mutations`.
struct Batch {
  std::vector<Write> writes;
  std::vector<Refusal> refusals;
  std::vector<std::size_t> failed;  // indexes in `writes`
};

void apply_batch(store::Database& db, std::chrono::system_clock::time_point now, const json& mutations,
                 const std::string& system_user, Batch& batch) {
  batch = Batch{};  // the write runs again when SQLite undid the commit it shared with others
  const auto accounts = comptes::read_accounts(db);
  Authors authors;
  for (std::size_t i = 0; i < mutations.size(); ++i) {
    auto checked = checked_write(accounts, mutations[i], authors);
    if (auto* w = std::get_if<Write>(&checked)) {
      w->index = i;
      if (w->user.empty()) w->user = system_user;
      batch.writes.push_back(std::move(*w));
      continue;
    }
    const json& m = mutations[i];
    const std::string id = text_of(m, "id").empty() ? text_of(m.is_object() ? m.value("record", json()) : json(), "id")
                                                    : text_of(m, "id");
    batch.refusals.push_back({i, text_of(m, "utilisateur"), text_of(m, "table") + " " + id, std::get<std::string>(checked)});
  }
  for (const Refusal& r : batch.refusals)
    journal::append(db, now, r.user.empty() ? "appareil" : r.user, wifi::kEcritureRefusee, r.target, r.reason);
  // A write that fails holds back the later writes of the same record (their order matters), not the
  // others: one record the store refuses does not stop every device.
  std::set<std::pair<std::string, std::string>> held;
  for (std::size_t i = 0; i < batch.writes.size(); ++i) {
    const Write& w = batch.writes[i];
    auto key = std::make_pair(w.table, w.id);
    if (held.count(key)) {
      batch.failed.push_back(i);
      continue;
    }
    db.savepoint();
    try {
      apply(db, now, w);
      db.release_savepoint();
    } catch (const store::StoreError&) {
      if (!db.in_transaction()) throw;
      db.rollback_to_savepoint();
      held.insert(std::move(key));
      batch.failed.push_back(i);
    }
  }
}

bool is_device_write(const Write& w) { return w.kind == Kind::upsert || w.kind == Kind::remove; }

json applied(const json& mutations, const Batch& batch) {
  std::size_t device_writes = 0;
  for (const Write& w : batch.writes) device_writes += is_device_write(w);
  json restantes = json::array();
  for (std::size_t i : batch.failed) {
    device_writes -= is_device_write(batch.writes[i]);
    restantes.push_back(mutations[batch.writes[i].index]);
  }
  return {{"appliquees", device_writes}, {"refusees", batch.refusals.size()}, {"restantes", std::move(restantes)}};
}

}  // namespace

void add_device_write_commands(Gate& gate, store::Store& store) {
  // appliquer_ecritures_appareils {mutations} -> {appliquees, refusees, restantes}, for the system actor
  gate.add(wifi::kAppliquerEcrituresAppareils, Requirement::system_only(), [&store](const Call& call) {
    const json& mutations = call.args.contains("mutations") ? call.args["mutations"] : json();
    if (!mutations.is_array() || mutations.empty())
      return CommandResult::success({{"appliquees", 0}, {"refusees", 0}, {"restantes", json::array()}});
    Batch batch;
    store.write([&](store::Database& db) { apply_batch(db, store.now(), mutations, call.actor->identifiant, batch); });
    return CommandResult::success(applied(mutations, batch));
  });
}

}  // namespace domelia::commandes

// Endpoints that work on the data: read the whole copy, write one operation.
#include <algorithm>
#include <limits>

#include "core/comptes/modules_autorises.h"
#include "core/json/bornes.h"
#include "core/roles/roles.h"
#include "host/wifi/mutation_rules.h"
#include "host/wifi/protocol.h"

namespace domelia::wifi {

namespace {
// 2^53 - 1, the largest version a browser reads exactly; the core's records hold the same bound.
constexpr std::uint64_t kMaxVersion = static_cast<std::uint64_t>(json_bounds::kMaxVersion);
const char* const kVersionRefused = "Enregistrement refusé : la version doit être un entier de 0 à 9007199254740991.";

net::Response session_refused(const SessionCheck& check) { return api_error(401, check.error); }

// The tables and deletion markers an account may see. An account with every module gets the copy as
// it is; the others get only their modules' tables, picked while the answer is written (the copy
// shared by every device is never rebuilt for one).
struct DataSeen {
  std::string tables;
  std::string tombstones;
};

DataSeen data_seen(const WifiRuntime& runtime, const Json& account) {
  if (comptes::tous_les_modules(account))
    return {net::compact_json(runtime.tables), net::compact_json(runtime.tombstones)};
  std::string tables = "{";
  for (const auto& [table, rows] : runtime.tables.items()) {
    if (!comptes::module_autorise(account, table)) continue;
    if (tables.size() > 1) tables += ',';
    tables += net::compact_json(table) + ":" + net::compact_json(rows);
  }
  tables += "}";
  Json tombstones = Json::array();
  if (runtime.tombstones.is_array())
    for (const Json& t : runtime.tombstones)
      if (comptes::module_autorise(account, text_of(t, "table"))) tombstones.push_back(t);
  return {std::move(tables), net::compact_json(tombstones)};
}

void remove_tombstones(Json& tombstones, const std::string& table, const std::string& id) {
  tombstones.erase(std::remove_if(tombstones.begin(), tombstones.end(),
                                  [&](const Json& t) { return text_of(t, "table") == table && text_of(t, "id") == id; }),
                   tombstones.end());
}

struct Operation {
  std::string table;
  std::string op_uuid;
  std::string utilisateur;
};

// An accepted write, as the host answers it once it is kept.
struct Accepted {
  net::Response answer;
  std::uint64_t seq = 0;  // 0: refused, `answer` says why
};

// The common end of an accepted write: queued for the principal, in flight until it is on disk.
Accepted accepted(WifiRuntime& runtime, const Operation& op, Json pending, Json answer) {
  const std::uint64_t seq = runtime.queue_for_principal(std::move(pending));
  runtime.writes_in_flight[op.op_uuid] = seq;
  runtime.data_changed();
  ++runtime.revision;
  answer["revision"] = runtime.revision;
  return {net::json_response(200, std::move(answer)), seq};
}

Accepted refused(net::Response answer) { return {std::move(answer), 0}; }

net::Response idempotent(const WifiRuntime& runtime);

Accepted delete_record(WifiRuntime& runtime, const Operation& op, const Json& body) {
  const std::string id = text_of(body, "id");
  if (id.empty()) return refused(api_error(400, "Identifiant à supprimer manquant."));
  auto list = runtime.tables.find(op.table);
  if (list != runtime.tables.end() && list->is_array()) {
    list->erase(std::remove_if(list->begin(), list->end(), [&](const Json& r) { return text_of(r, "id") == id; }),
                list->end());
  }
  remove_tombstones(runtime.tombstones, op.table, id);
  runtime.tombstones.push_back(
      Json{{"table", op.table}, {"id", id}, {"deleted_at", runtime.timestamp()}, {"deleted_by", op.utilisateur}});
  return accepted(
      runtime, op,
      Json{{"op_uuid", op.op_uuid}, {"type", "delete"}, {"table", op.table}, {"id", id}, {"utilisateur", op.utilisateur}},
      Json{{"ok", true}});
}

Accepted upsert_record(WifiRuntime& runtime, const Operation& op, const Json& body) {
  const Json* sent = member(body, "record");
  if (!sent || !sent->is_object()) return refused(api_error(400, "Enregistrement manquant."));
  Json record = *sent;
  const std::string id = text_of(record, "id");
  if (id.empty()) return refused(api_error(400, "Identifiant d'enregistrement manquant."));
  const Json* base_member = member(body, "base_version");
  const std::optional<std::uint64_t> base = base_member ? non_negative_integer(*base_member) : std::nullopt;
  if (base && *base > kMaxVersion) return refused(api_error(400, kVersionRefused));

  Json& list = runtime.tables[op.table];
  if (list.is_null()) list = Json::array();
  if (!list.is_array()) {
    return refused(api_error(400, "Table invalide sur l'appareil maître : elle ne contient pas une liste."));
  }

  const std::string now = runtime.timestamp();
  auto stored = std::find_if(list.begin(), list.end(), [&](const Json& r) { return text_of(r, "id") == id; });
  std::uint64_t version = 1;
  std::string cree_le = now;
  if (stored != list.end()) {
    // The operation ids remembered are the last thousand: an older operation sent again is not known
    // as applied, so its base version alone decides. A write with no base (a creation) or with an
    // older one, forced or not, never overwrites a version it has not seen: "keep mine" after a
    // conflict sends the version it was shown as its base.
    // The stored version was written by this very operation (sent again after a power cut, or after
    // its id left the window): it is applied, nothing to do.
    if (text_of(*stored, "op_uuid") == op.op_uuid) return refused(idempotent(runtime));
    const std::uint64_t current = integer_of(*stored, "version_enregistrement").value_or(0);
    if (base.value_or(0) < current) {
      return refused(net::json_response(409, Json{{"ok", false},
                                                  {"conflit", true},
                                                  {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                                                  {"current", *stored},
                                                  {"revision", runtime.revision}}));
    }
    const std::uint64_t highest = base ? std::max(current, *base) : current;
    if (highest >= kMaxVersion) return refused(api_error(400, kVersionRefused));
    version = highest + 1;
    cree_le = text_of(*stored, "cree_le", now);
  }
  record["version_enregistrement"] = version;
  record["op_uuid"] = op.op_uuid;
  record["cree_le"] = cree_le;
  record["modifie_le"] = now;
  record["est_formation"] = false;
  if (stored != list.end()) *stored = record;
  else list.push_back(record);
  remove_tombstones(runtime.tombstones, op.table, id);
  Json pending{{"op_uuid", op.op_uuid}, {"type", "upsert"}, {"table", op.table}, {"record", record},
               {"utilisateur", op.utilisateur}};
  return accepted(runtime, op, std::move(pending), Json{{"ok", true}, {"record", std::move(record)}});
}

net::Response idempotent(const WifiRuntime& runtime) {
  return net::json_response(200, Json{{"ok", true}, {"idempotent", true}, {"revision", runtime.revision}});
}

// Answers `answer` once the write numbered `seq` is on disk: a power cut after this answer loses
// nothing. The wait happens outside the runtime's lock, so the writes of other devices share the
// same commit; only then does its operation count as seen.
net::Response once_kept(WifiRuntime& runtime, std::unique_lock<std::mutex>& hold, const std::string& op_uuid,
                        std::uint64_t seq, net::Response answer) {
  const bool kept = runtime.wait_kept(hold, seq);
  auto in_flight = runtime.writes_in_flight.find(op_uuid);
  if (in_flight != runtime.writes_in_flight.end() && in_flight->second == seq) runtime.writes_in_flight.erase(in_flight);
  if (!kept) return api_error(503, kNotKept);
  if (!runtime.is_applied(op_uuid)) {
    runtime.remember_applied(op_uuid);
    runtime.save_state_file();
  }
  if (runtime.on_accepted_write) runtime.on_accepted_write();
  return answer;
}
}  // namespace

net::Response read_data(WifiRuntime& runtime, const std::string& token, const std::optional<std::string>& since) {
  auto hold = runtime.lock();
  SessionCheck check = runtime.check_session(token);
  if (!check.ok) return session_refused(check);
  const Json account = std::move(check.value);
  const std::string compte = net::compact_json(public_view(account));
  // Any text that is not the current tag (an old one, a forged one, garbage) just gets the whole answer.
  std::string tag_member;
  if (since) {
    const std::string tag = runtime.content_tag(compte);
    if (*since == tag) {
      return net::json_response(
          200, Json{{"ok", true}, {"inchange", true}, {"etiquette", tag}, {"revision", runtime.revision}});
    }
    tag_member = ",\"etiquette\":" + net::compact_json(tag);
  }
  // Written piece by piece (keys in ascending order) so the tables are not copied every 4 seconds
  // for every device.
  const DataSeen seen = data_seen(runtime, account);
  net::Response r;
  r.content_type = "application/json; charset=utf-8";
  r.body = "{\"compte\":" + compte + tag_member + ",\"ok\":true,\"revision\":" + std::to_string(runtime.revision) +
           ",\"structure\":" + net::compact_json(runtime.structure) + ",\"tables\":" + seen.tables +
           ",\"tombstones\":" + seen.tombstones + "}";
  return r;
}

net::Response write_operation(WifiRuntime& runtime, const std::string& token, const Json& body) {
  auto hold = runtime.lock();
  SessionCheck check = runtime.check_session(token);
  if (!check.ok) return session_refused(check);
  const std::string role = text_of(check.value, "role", "lecteur");
  Operation op{text_of(body, "table"), text_of(body, "op_uuid"), text_of(check.value, "identifiant", "collab")};
  const std::string type = text_of(body, "type");
  // The device actor of the role table, as the core's gate checks it again when the write is applied.
  if (type == "upsert" || type == "delete")
    if (auto refused = roles::device_refusal(roles::permissions(role), type)) return api_error(403, *refused);
  // A module not open to the account, refused at once with the gate's sentence.
  if (auto refused = comptes::refus_module(check.value, op.table)) return api_error(403, *refused);
  if (op.table.empty() || op.op_uuid.empty()) return api_error(400, "Paramètres de mutation incomplets (table/op_uuid).");
  if (auto refusal = mutation_refusal(body)) return api_error(400, *refusal);
  if (runtime.is_applied(op.op_uuid)) return idempotent(runtime);
  // Sent again while its first arrival is still on its way to disk: answered when that one is kept.
  if (auto in_flight = runtime.writes_in_flight.find(op.op_uuid); in_flight != runtime.writes_in_flight.end()) {
    return once_kept(runtime, hold, op.op_uuid, in_flight->second, idempotent(runtime));
  }
  if (type != "upsert" && type != "delete") return api_error(400, "Type de mutation inconnu.");
  Accepted done = type == "upsert" ? upsert_record(runtime, op, body) : delete_record(runtime, op, body);
  if (!done.seq) return std::move(done.answer);
  return once_kept(runtime, hold, op.op_uuid, done.seq, std::move(done.answer));
}

}  // namespace domelia::wifi

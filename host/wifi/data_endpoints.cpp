// Endpoints that work on the data: read the copy (whole, or what changed since a tag), write one operation.
#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "core/comptes/modules_autorises.h"
#include "core/json/bornes.h"
#include "core/roles/roles.h"
#include "host/net/gzip.h"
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
Accepted accepted(WifiRuntime& runtime, const Operation& op, const std::string& id, Json pending, Json answer) {
  const std::uint64_t seq = runtime.queue_for_principal(std::move(pending));
  runtime.writes_in_flight[op.op_uuid] = seq;
  runtime.record_changed(op.table, id);
  ++runtime.revision;
  answer["revision"] = runtime.revision;
  return {net::json_response(200, std::move(answer)), seq};
}

Accepted refused(net::Response answer) { return {std::move(answer), 0}; }

net::Response idempotent(const WifiRuntime& runtime);

Accepted delete_record(WifiRuntime& runtime, const Operation& op, const Json& body) {
  const std::string id = text_of(body, "id");
  if (id.empty()) return refused(api_error(400, "Identifiant à supprimer manquant."));
  runtime.remove_record(op.table, id);
  remove_tombstones(runtime.tombstones, op.table, id);
  runtime.tombstones.push_back(
      Json{{"table", op.table}, {"id", id}, {"deleted_at", runtime.timestamp()}, {"deleted_by", op.utilisateur}});
  return accepted(
      runtime, op, id,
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
  Json* stored = runtime.find_record(op.table, id);
  std::uint64_t version = 1;
  std::string cree_le = now;
  if (stored) {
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
  if (stored) *stored = record;
  else runtime.append_record(op.table, record);
  remove_tombstones(runtime.tombstones, op.table, id);
  Json pending{{"op_uuid", op.op_uuid}, {"type", "upsert"}, {"table", op.table}, {"record", record},
               {"utilisateur", op.utilisateur}};
  return accepted(runtime, op, id, std::move(pending), Json{{"ok", true}, {"record", std::move(record)}});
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

namespace {
// Answers at least this long go compressed to a device that accepts it; shorter ones gain nothing.
constexpr std::size_t kCompressFrom = 1024;

void mark_compressed(net::Response& r) {
  r.extra_headers.emplace_back("Content-Encoding", "gzip");
  r.extra_headers.emplace_back("Vary", "Accept-Encoding");
}

net::Response compressed_if_worth(net::Response r, bool gzip) {
  if (!gzip || r.body.size() < kCompressFrom) return r;
  r.body = net::gzip(r.body, kCompressionLevel);
  mark_compressed(r);
  return r;
}

// What changed since the device's tag, as the current records and markers, only of the tables open
// to the account, keys in ascending order like the whole answer. Nothing when a change cannot be
// told this way (a record gone without a marker): the device then gets the whole answer.
std::optional<net::Response> difference_answer(const WifiRuntime& runtime, const Json& account, const std::string& compte,
                                               const std::string& tag, const WifiRuntime::ChangesSince& changes) {
  std::map<std::string, std::set<std::string>> wanted;  // table -> ids
  for (const auto& [table, id] : changes.keys)
    if (comptes::module_autorise(account, table)) wanted[table].insert(id);
  Json tables = Json::object();
  std::set<std::pair<std::string, std::string>> not_found;
  for (auto& [table, ids] : wanted) {
    for (const std::string& id : ids) {
      if (const Json* record = runtime.find_record(table, id)) tables[table].push_back(*record);
      else not_found.emplace(table, id);
    }
  }
  Json markers = Json::array();
  if (!not_found.empty() && runtime.tombstones.is_array()) {
    for (const Json& t : runtime.tombstones) {
      auto it = not_found.find({text_of(t, "table"), text_of(t, "id")});
      if (it == not_found.end()) continue;
      markers.push_back(t);
      not_found.erase(it);
    }
  }
  if (!not_found.empty()) return std::nullopt;
  net::Response r;
  r.content_type = "application/json; charset=utf-8";
  r.body = "{\"compte\":" + compte + ",\"difference\":true,\"etiquette\":" + net::compact_json(tag) +
           ",\"ok\":true,\"revision\":" + std::to_string(runtime.revision) +
           (changes.structure ? ",\"structure\":" + net::compact_json(runtime.structure) : std::string()) +
           ",\"tables\":" + net::compact_json(tables) + ",\"tombstones\":" + net::compact_json(markers) + "}";
  return r;
}

// Holds the runtime's lock on entry; answers a claim it must build even when building fails, so
// that the requests waiting for it go on.
struct BuildGuard {
  CompressedData::Claim& claim;
  ~BuildGuard() {
    if (claim.build) claim.build->set_value(nullptr);
  }
};
}  // namespace

net::Response read_data(WifiRuntime& runtime, const std::string& token, const std::optional<std::string>& since,
                        bool gzip) {
  auto hold = runtime.lock();
  SessionCheck check = runtime.check_session(token);
  if (!check.ok) return session_refused(check);
  const Json account = std::move(check.value);
  const std::string compte = net::compact_json(public_view(account));
  const std::string modules = WifiRuntime::modules_key(account);
  // The current tag: "unchanged". A recent tag of this run: what changed since. Any other text (an
  // old one, a forged one, garbage): the whole answer.
  std::string tag_member;
  if (since) {
    const std::string tag = runtime.content_tag(compte, modules);
    if (*since == tag) {
      return net::json_response(
          200, Json{{"ok", true}, {"inchange", true}, {"etiquette", tag}, {"revision", runtime.revision}});
    }
    if (auto changes = runtime.changes_since(*since, modules))
      if (auto answer = difference_answer(runtime, account, compte, tag, *changes))
        return compressed_if_worth(std::move(*answer), gzip);
    tag_member = ",\"etiquette\":" + net::compact_json(tag);
  }
  // Written piece by piece (keys in ascending order) so the tables are not copied every 4 seconds
  // for every device.
  const std::string head = "{\"compte\":" + compte + tag_member + ",\"ok\":true,\"revision\":" +
                           std::to_string(runtime.revision) + ",\"structure\":" + net::compact_json(runtime.structure);
  if (!gzip) {
    const DataSeen seen = data_seen(runtime, account);
    net::Response r;
    r.content_type = "application/json; charset=utf-8";
    r.body = head + ",\"tables\":" + seen.tables + ",\"tombstones\":" + seen.tombstones + "}";
    return r;
  }
  // Compressed: the tables and markers once per data generation and module list, shared by every
  // device; compressing happens without the runtime's lock.
  CompressedData::Claim claim = runtime.compressed_data.claim(runtime.data_generation(), modules);
  {
    BuildGuard guard{claim};
    std::string data;
    if (claim.build) {
      const DataSeen seen = data_seen(runtime, account);
      data = ",\"tables\":" + seen.tables + ",\"tombstones\":" + seen.tombstones;
    }
    hold.unlock();
    CompressedData::fill(claim, std::move(data));
  }
  const CompressedData::Part part = CompressedData::wait(claim);
  if (!part) return read_data(runtime, token, since, false);
  const net::DeflatedPiece first = net::deflate_piece(head);
  const net::DeflatedPiece last = net::deflate_piece("}");
  net::Response r;
  r.content_type = "application/json; charset=utf-8";
  r.body = net::gzip_head() + first.deflated;
  r.body_parts.push_back(std::shared_ptr<const std::string>(part, &part->deflated));
  r.body_parts.push_back(std::make_shared<const std::string>(last.deflated + net::gzip_tail({&first, part.get(), &last})));
  mark_compressed(r);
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

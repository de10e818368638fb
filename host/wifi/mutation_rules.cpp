#include "host/wifi/mutation_rules.h"

#include <algorithm>
#include <string_view>

#include "core/catalogue/catalogue.h"
#include "core/json/bornes.h"
#include "host/net/http.h"
#include "host/net/limits.h"

namespace domelia::wifi {

namespace {
namespace limits = net::limits;

// The host's and the principal's own lists, never a household table.
constexpr std::string_view kReservedNames[] = {"comptes", "invitations", "sessions", "tombstones",
                                               "mutations", "structure", "tables", "applied_op_uuids"};

bool table_name_ok(const std::string& name) {
  if (name.empty() || name.size() > limits::kTableNameLength || name.front() < 'a' || name.front() > 'z') return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return std::find(std::begin(kReservedNames), std::end(kReservedNames), name) == std::end(kReservedNames);
}

// The principal applies writes to the household's module tables only: a write anywhere else would be
// answered "saved" and go nowhere (or, for its own lists, somewhere it must not).
bool household_table(const std::string& name) { return catalogue::is_module_table(name); }

bool operation_id_ok(const std::string& id) {
  if (id.empty() || id.size() > limits::kOperationIdLength) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}
}  // namespace

std::optional<std::string> mutation_refusal(const Json& body) {
  const std::string table = text_of(body, "table");
  if (!table_name_ok(table)) return std::string("Table refusée : nom de table invalide.");
  if (!household_table(table)) {
    return "Table refusée : « " + table + " » n'est pas une table des modules du foyer.";
  }
  if (!operation_id_ok(text_of(body, "op_uuid"))) return std::string("Identifiant d'opération (op_uuid) invalide.");
  const Json* record = member(body, "record");
  if (text_of(body, "type") != "upsert" || !record || !record->is_object()) return std::nullopt;
  if (auto refusal = json_bounds::record_refusal(*record)) return refusal;
  if (net::compact_json(*record).size() > limits::kRecordBytes) {
    return std::string("Enregistrement refusé : il dépasse la taille permise.");
  }
  return std::nullopt;
}

}  // namespace domelia::wifi

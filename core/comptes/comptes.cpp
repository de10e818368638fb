#include "core/comptes/comptes.h"

#include "core/comptes/identifiant.h"

namespace domelia::comptes {

using nlohmann::json;

namespace {
json parse_document(const std::string& text) {
  auto parsed = json::parse(text, nullptr, false);
  return parsed.is_object() ? parsed : json();
}
}  // namespace

std::vector<json> read_accounts(store::Database& db) {
  std::vector<json> accounts;
  auto rows = db.prepare("SELECT donnees FROM comptes ORDER BY id");
  while (rows.step()) {
    auto account = parse_document(rows.text(0));
    if (!account.is_null()) accounts.push_back(std::move(account));
  }
  return accounts;
}

std::optional<json> read_account(store::Database& db, const std::string& id) {
  auto row = db.prepare("SELECT donnees FROM comptes WHERE id = ?");
  row.bind(1, id);
  if (!row.step()) return std::nullopt;
  auto account = parse_document(row.text(0));
  if (account.is_null()) return std::nullopt;
  return account;
}

bool any_account(store::Database& db) {
  auto row = db.prepare("SELECT 1 FROM comptes LIMIT 1");
  return row.step();
}

void write_account(store::Database& db, const json& account) {
  auto insert = db.prepare("INSERT OR REPLACE INTO comptes (id, identifiant, role, actif, donnees) VALUES (?, ?, ?, ?, ?)");
  insert.bind(1, text_member(account, "id"));
  insert.bind(2, text_member(account, "identifiant"));
  insert.bind(3, text_member(account, "role"));
  insert.bind(4, static_cast<std::int64_t>(is_active(account) ? 1 : 0));
  insert.bind(5, account.dump());
  insert.run();
}

std::optional<json> find_by_identifiant(const std::vector<json>& accounts, const std::string& identifiant) {
  const std::string wanted = lower_identifiant(identifiant);
  for (const auto& account : accounts) {
    if (lower_identifiant(text_member(account, "identifiant")) == wanted) return account;
  }
  return std::nullopt;
}

json public_view(json account) {
  if (account.is_object()) {
    account.erase("sel_hex");
    account.erase("pin_hash_hex");
    account.erase("mot_de_passe_hash_hex");
  }
  return account;
}

std::int64_t revocations(const json& account) {
  auto it = account.find("revocations");
  return it != account.end() && it->is_number_integer() && it->get<std::int64_t>() > 0 ? it->get<std::int64_t>() : 0;
}

bool is_active(const json& account) {
  auto it = account.find("actif");
  return it != account.end() && it->is_boolean() && it->get<bool>();
}

std::string text_member(const json& account, const char* key) {
  auto it = account.find(key);
  return it != account.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace domelia::comptes

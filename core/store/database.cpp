#include "core/store/database.h"

#include <sqlite3.h>

namespace domelia::store {

namespace {

[[noreturn]] void fail(sqlite3* db, int code) {
  const int primary = code & 0xff;
  if (primary == SQLITE_FULL) throw StoreError("Le disque est plein : l'opération n'a pas été enregistrée.");
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
    throw StoreError("Le fichier de données est endommagé ou n'est pas une base Domelia.");
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    throw StoreError("La base de données est occupée ; réessayez dans un instant.");
  if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM)
    throw StoreError("Le fichier de données ne peut pas être ouvert en écriture.");
  (void)db;
  throw StoreError("Erreur de la base de données : l'opération n'a pas été enregistrée.");
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) fail(db, rc);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view text) {
  int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

Statement& Statement::bind_null(int index) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) fail(db_, rc);
  return *this;
}

Statement& Statement::bind_value(int index, const nlohmann::json& value) {
  if (value.is_string()) return bind(index, value.get_ref<const std::string&>());
  if (value.is_boolean()) return bind(index, std::int64_t(value.get<bool>() ? 1 : 0));
  if (value.is_number_integer()) return bind(index, value.get<std::int64_t>());
  if (value.is_number()) return bind(index, value.get<double>());
  if (value.is_null()) return bind_null(index);
  return bind(index, value.dump());
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, rc);
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, column));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Database::Database(const std::filesystem::path& file) {
  int rc = sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    fail(nullptr, rc);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    // WAL keeps readers out of the writer's way; FULL syncs the log at every commit, so an answered
    // write survives a power cut.
    auto mode = prepare("PRAGMA journal_mode=WAL");
    if (!mode.step() || mode.text(0) != "wal") throw StoreError("Le mode journalisé de la base ne peut pas être activé.");
    exec("PRAGMA synchronous=FULL");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  sqlite3_free(message);
  if (rc != SQLITE_OK) fail(db_, rc);
}

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

std::string quoted_identifier(std::string_view name) {
  if (name.empty()) throw StoreError("Nom de colonne invalide.");
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) throw StoreError("Nom de colonne invalide.");
  }
  return "\"" + std::string(name) + "\"";
}

}  // namespace domelia::store

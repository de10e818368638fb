/*
 * Wraps one SQLite connection. Database opens the file in WAL mode with full syncs, keeps prepared
 * statements for reuse, runs named savepoints whose marks it keeps for the change tracker, and
 * registers the SQL functions its triggers call. Statement binds, steps and reads a single
 * prepared statement, either one borrowed from the cache and reset on destruction or a fresh one
 * it finalises. fail turns every SQLite error code into a StoreError with a French sentence chosen
 * by the primary code.
 */
#include "core/store/database.h"

#include <sqlite3.h>

#include <utility>

#include "core/store/changes.h"

namespace domelia::store {

namespace {

[[noreturn]] void fail(sqlite3* db, int code) {
  // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, gives 517 &
  // 0xff = 5, which is SQLITE_BUSY.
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

// A fresh statement owned by this object and finalised by the destructor.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) fail(db, rc);
}

// Borrows a cached statement; the in_use flag stays set until the destructor, so a nested prepare
// of the same SQL meanwhile gets a fresh statement.
Statement::Statement(sqlite3* db, sqlite3_stmt* kept, bool* in_use) : db_(db), stmt_(kept), in_use_(in_use) {
  *in_use_ = true;
}

Statement::~Statement() {
  if (in_use_) {
    // Reset and cleared before release, so the next borrower finds no pending row or bound value.
    reset();
    *in_use_ = false;
  } else {
    sqlite3_finalize(stmt_);
  }
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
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
  // Booleans are stored as 0 or 1, integers are tested before other numbers so they stay int64,
  // and arrays or objects are stored as their JSON text.
  if (value.is_string()) return bind(index, value.get_ref<const std::string&>());
  if (value.is_boolean()) return bind(index, std::int64_t(value.get<bool>() ? 1 : 0));
  if (value.is_number_integer()) return bind(index, value.get<std::int64_t>());
  if (value.is_number()) return bind(index, value.get<double>());
  if (value.is_null()) return bind_null(index);
  return bind(index, value.dump());
}

// Returns true for a row and false when done; any other code throws, and since fail never returns,
// the function needs no final return.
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
  // NULL and an empty string both read as empty here; is_null tells them apart.
  if (!p) return {};
  // The byte count is taken after sqlite3_column_text, as SQLite requires, and text with embedded
  // NUL bytes is kept whole.
  return std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, column));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

nlohmann::json Statement::value(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL: return nullptr;
    case SQLITE_INTEGER: return sqlite3_column_int64(stmt_, column);
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
    // Text and blob columns alike come back as JSON strings.
    default: return text(column);
  }
}

// The compiled statement is kept; clear_bindings sets every parameter back to NULL.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

namespace {

// No statement of the program is made of outside text, so this only bounds a program fault.
constexpr std::size_t kKeptStatementLimit = 200;

}  // namespace

// Statements are cached by exact SQL text. A new text is compiled once with the persistent flag,
// for up to 200 texts; past that limit, or while the cached one is borrowed, a throwaway statement
// is compiled instead.
Statement Database::prepare(std::string_view sql) {
  auto it = kept_.find(std::string(sql));
  if (it == kept_.end() && kept_.size() < kKeptStatementLimit) {
    auto kept = std::make_unique<Kept>();
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &kept->stmt,
                                nullptr);
    if (rc != SQLITE_OK) {
      // If fail throws here, the Kept object is freed by its unique_ptr, and finalising a null
      // handle does nothing.
      sqlite3_finalize(kept->stmt);
      fail(db_, rc);
    }
    it = kept_.emplace(std::string(sql), std::move(kept)).first;
  }
  if (it == kept_.end() || it->second->in_use) return Statement(db_, sql);
  return Statement(db_, it->second->stmt, &it->second->in_use);
}

Database::Database(const std::filesystem::path& file) {
  // SQLite takes UTF-8 names on every system; path::string() would be the ANSI code page on Windows.
  const std::u8string name = file.u8string();
  // FULLMUTEX serialises every use of the connection across threads.
  int rc = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails, and it must still be closed.
    sqlite3_close(db_);
    db_ = nullptr;
    fail(nullptr, rc);
  }
  try {
    // Waits up to 5 seconds on a locked file before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(db_, 5000);
    // WAL keeps readers out of the writer's way; FULL syncs the log at every commit, so an answered
    // write survives a power cut.
    auto mode = prepare("PRAGMA journal_mode=WAL");
    if (!mode.step() || mode.text(0) != "wal") throw StoreError("Le mode journalisé de la base ne peut pas être activé.");
    exec("PRAGMA synchronous=FULL");
    // Whatever SQLite undoes, whole transaction or automatic rollback after an error, the facts kept
    // about the file may describe the undone state.
    sqlite3_rollback_hook(
        db_,
        [](void* self) {
          auto* db = static_cast<Database*>(self);
          db->forget_all();
          // Savepoint marks go with the savepoints that a full rollback ends.
          db->marks_.clear();
          if (db->tracker_) db->tracker_->discard();
        },
        this);
  } catch (...) {
    // A constructor that throws runs no destructor, so the connection is closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Database::~Database() {
  // Every cached statement is finalised before closing; sqlite3_close refuses with SQLITE_BUSY
  // while statements remain.
  for (auto& [sql, kept] : kept_) sqlite3_finalize(kept->stmt);
  kept_.clear();
  sqlite3_close(db_);
}

void Database::checkpoint() noexcept {
  // Copies the write-ahead log into the main file and truncates the log to zero bytes. Failure is
  // ignored, keeping the call noexcept.
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void Database::exec(const std::string& sql) {
  char* message = nullptr;
  // The error text is freed either way; only the code decides which StoreError is thrown.
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  sqlite3_free(message);
  if (rc != SQLITE_OK) fail(db_, rc);
}

void Database::run(std::string_view sql) { prepare(sql).run(); }

std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

// Autocommit being off means a transaction is open.
bool Database::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Database::writing() const { return sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE; }

// Every savepoint uses the same name, so ROLLBACK TO and RELEASE act on the innermost one. A mark
// is pushed only when a tracker exists, one per savepoint.
void Database::savepoint() {
  run("SAVEPOINT ecriture");
  if (tracker_) marks_.push_back(tracker_->mark());
}

// Releasing keeps the savepoint's writes, so its notes stay pending for the commit; only the mark
// is dropped.
void Database::release_savepoint() {
  run("RELEASE ecriture");
  if (!marks_.empty()) marks_.pop_back();
}

void Database::rollback_to_savepoint() {
  // Cached facts are forgotten before the undo. RELEASE follows ROLLBACK TO because ROLLBACK TO
  // alone leaves the savepoint open.
  forget_all();
  run("ROLLBACK TO ecriture");
  run("RELEASE ecriture");
  // marks_ is empty without a tracker, or after a full rollback has cleared it.
  if (marks_.empty()) return;
  // With 5 notes pending and a mark of 2, the 3 notes written inside the savepoint are dropped.
  if (tracker_) tracker_->undo_to(marks_.back());
  marks_.pop_back();
}

void Database::track_changes(ChangeTracker& tracker) {
  tracker_ = &tracker;
  // Registers a four-argument function whose user data is the tracker's raw address, which the
  // connection does not own.
  int rc = sqlite3_create_function_v2(
      db_, "domelia_changement", 4, SQLITE_UTF8, &tracker,
      [](sqlite3_context* context, int, sqlite3_value** args) {
        auto text = [&](int i) {
          const unsigned char* p = sqlite3_value_text(args[i]);
          // A NULL argument reads as an empty string, and so does the '' that the account and
          // setting triggers pass.
          return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_value_bytes(args[i])) : std::string();
        };
        auto* tracker = static_cast<ChangeTracker*>(sqlite3_user_data(context));
        // An exception thrown by note, such as a failed allocation, becomes lose_track, so readers
        // fall back to a full read instead of missing a row.
        try {
          tracker->note(sqlite3_value_int(args[0]), text(1), text(2), sqlite3_value_int(args[3]) != 0);
        } catch (...) {
          tracker->lose_track();  // nothing may cross back into SQLite
        }
        // The function returns NULL; the triggers call it only for its effect.
        sqlite3_result_null(context);
      },
      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db_, rc);
}

void Database::changes_unknown() {
  if (tracker_) tracker_->lose_track();
}

// Adds one to the counter for each row inserted, updated or deleted in the table, through three
// temporary triggers. The counter is atomic, so other threads can read it without a lock.
void Database::count_writes(const std::string& table, std::atomic<std::uint64_t>& counter) {
  const std::string quoted_table = quoted_identifier(table);
  const std::string function = "domelia_ecriture_" + table;  // the table's name is checked just above
  int rc = sqlite3_create_function_v2(
      db_, function.c_str(), 0, SQLITE_UTF8, &counter,
      [](sqlite3_context* context, int, sqlite3_value**) {
        // Row triggers fire once per row, so a statement touching 3 rows adds 3.
        static_cast<std::atomic<std::uint64_t>*>(sqlite3_user_data(context))->fetch_add(1);
        sqlite3_result_null(context);
      },
      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db_, rc);
  const std::pair<const char*, const char*> events[] = {{"INSERT", "ajout"}, {"UPDATE", "modification"}, {"DELETE", "suppression"}};
  for (const auto& [event, suffix] : events) {
    exec("CREATE TEMP TRIGGER IF NOT EXISTS " + quoted_identifier(function + "_" + suffix) + " AFTER " + event + " ON " +
         quoted_table + " BEGIN SELECT " + function + "(); END");
  }
}

// Accepts only lower-case ASCII letters, digits and underscores, throwing on anything else, upper
// case included. No double quote can then occur inside the quotes added.
std::string quoted_identifier(std::string_view name) {
  if (name.empty()) throw StoreError("Nom de colonne invalide.");
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) throw StoreError("Nom de colonne invalide.");
  }
  return "\"" + std::string(name) + "\"";
}

}  // namespace domelia::store

#pragma once
// A thin owner of one SQLite connection and its prepared statements. Failures throw StoreError with a
// French sentence; the operations above catch nothing, so a failure inside a transaction rolls it back.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace domelia::store {

// The message is a French sentence fit to show to the user.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, double value);
  Statement& bind_null(int index);
  // Binds a JSON value as the SQL value of an indexed key column.
  Statement& bind_value(int index, const nlohmann::json& value);

  bool step();  // true while a row is available
  void run();   // steps to completion
  std::string text(int column) const;
  std::int64_t integer(int column) const;
  bool is_null(int column) const;
  void reset();

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens (creating when absent) the file, in WAL mode with synchronous=FULL.
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(const std::string& sql);
  Statement prepare(std::string_view sql) { return Statement(db_, sql); }
  std::int64_t changes() const;
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Quotes an identifier taken from the catalogue's fixed set; anything else is refused.
std::string quoted_identifier(std::string_view name);

}  // namespace domelia::store

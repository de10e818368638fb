#pragma once
// Tests reach past the store with a second connection to tamper with the file as an outsider would.
#include <filesystem>
#include <string>

#include <sqlite3.h>

namespace domelia::testkit {

inline void raw_sql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(reinterpret_cast<const char*>(file.u8string().c_str()), &db);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(message);
}

}  // namespace domelia::testkit

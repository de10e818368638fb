#pragma once
// The physical anchor of the write benchmarks: one bare SQLite commit of one row under WAL and
// synchronous=FULL, in a file of its own on the same disk as the store measured beside it.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace domelia::benchkit {

using Seconds = std::chrono::duration<double>;

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One row written and committed per call, in a file of its own beside the store's.
class BareCommit {
 public:
  // `body`: the row's text, about the size of the records compared.
  BareCommit(const std::filesystem::path& folder, std::string body) : body_(std::move(body)) {
    sqlite3_open((folder / "nu.sqlite3").string().c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t (id TEXT PRIMARY KEY, donnees TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO t VALUES (?, ?)", -1, &insert_, nullptr);
  }
  ~BareCommit() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }
  // Seconds taken by one commit.
  double once() {
    const auto start = std::chrono::steady_clock::now();
    const std::string id = std::to_string(next_++);
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(insert_, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 2, body_.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert_);
    sqlite3_reset(insert_);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    return Seconds(std::chrono::steady_clock::now() - start).count();
  }
  // The median of `n` commits.
  double sample(int n) {
    std::vector<double> times;
    for (int i = 0; i < n; ++i) times.push_back(once());
    return median(times);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::int64_t next_ = 0;
  const std::string body_;
};

}  // namespace domelia::benchkit

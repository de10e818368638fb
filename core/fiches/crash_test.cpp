// An answered save must survive the process being killed at any moment: a child saves in a loop and
// reports each answered save through a pipe, then is killed with SIGKILL mid-stream. The same holds
// for batch writes (a batch is there whole or not at all) and for the first start that moves the
// deletion markers of an older file into rows (the old list or all the rows, never a mixture).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/fiches/fiches.h"
#include "core/fiches/lot.h"
#include "core/journal/journal.h"
#include "core/store/raw_sql.h"
#include "core/store/records.h"
#include "core/store/test_store.h"
#include "core/store/tombstones.h"

using namespace domelia;
using nlohmann::json;

namespace {

std::string integrity(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
  std::string result = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return result;
}

std::int64_t number(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  const std::int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

// Starts a child running `body` (which never returns), reads what it reports until `wanted` reports
// have come, waits, kills it with SIGKILL, then reads what was still in the pipe.
template <class Body>
std::vector<std::uint32_t> run_and_kill(Body body, int wanted, std::chrono::microseconds wait_before_kill) {
  std::vector<std::uint32_t> reports;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return reports;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    try {
      body(pipe_ends[1]);
    } catch (...) {
      _exit(3);
    }
    _exit(1);
  }
  close(pipe_ends[1]);
  std::uint32_t value = 0;
  while (wanted-- > 0 && read(pipe_ends[0], &value, sizeof value) == sizeof value) reports.push_back(value);
  std::this_thread::sleep_for(wait_before_kill);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // A child that stopped by itself failed: its reports cannot be trusted to mean "answered".
  EXPECT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
  while (read(pipe_ends[0], &value, sizeof value) == sizeof value) reports.push_back(value);
  close(pipe_ends[0]);
  return reports;
}

void report(int fd, std::uint32_t value) {
  if (write(fd, &value, sizeof value) != sizeof value) _exit(2);
}

}  // namespace

TEST(CrashSafety, AnsweredSavesSurviveSigkill) {
  testkit::TempStore t;
  t.store.reset();  // the children own the file while they run
  std::set<std::string> answered;
  for (int round = 0; round < 3; ++round) {
    const std::string prefix = "r" + std::to_string(round) + "-";
    // Let it answer a varying number of saves, then kill it without warning.
    auto reports = run_and_kill(
        [&](int fd) {
          auto s = store::Store::open(t.file());
          for (std::uint32_t i = 0;; ++i) {
            fiches::save_record(*s, "provisions_stocks", {{"id", prefix + std::to_string(i)}, {"designation", "Riz"}}, "awa");
            // Every fourth save also changes an earlier record, so that updates are killed mid-way too.
            if (i % 4 == 3) fiches::save_record(*s, "provisions_stocks", {{"id", prefix + "0"}, {"quantite_stock", i}}, "awa");
            report(fd, i);
          }
        },
        40 + 37 * round, std::chrono::milliseconds(3 * round));
    for (auto i : reports) answered.insert(prefix + std::to_string(i));

    EXPECT_EQ(integrity(t.file()), "ok");
    t.reopen();
    for (const auto& id : answered) EXPECT_TRUE(store::read_record(*t.store, "provisions_stocks", id)) << id;
    auto verification = journal::verify(*t.store);
    EXPECT_TRUE(verification.intacte) << "broken at " << verification.index.value_or(0);
    EXPECT_GE(verification.total, answered.size());
    t.store.reset();
  }
  EXPECT_GE(answered.size(), 40u + 77u + 114u);
}

TEST(CrashSafety, ABatchIsThereWholeOrNotAtAll) {
  constexpr std::uint32_t kBatch = 60;
  testkit::TempStore t;
  t.store.reset();
  std::set<std::uint32_t> answered;
  for (int round = 0; round < 4; ++round) {
    auto reports = run_and_kill(
        [&](int fd) {
          auto s = store::Store::open(t.file());
          for (std::uint32_t b = round * 1000;; ++b) {
            std::vector<fiches::RecordToSave> records;
            for (std::uint32_t i = 0; i < kBatch; ++i)
              records.push_back({"menus_repas", {{"id", std::to_string(b) + "-" + std::to_string(i)}}});
            auto result = fiches::save_records(*s, records, "awa", fiches::BatchMode::keep_earlier);
            if (result.failure) _exit(4);
            report(fd, b);
          }
        },
        3 + round * 5, std::chrono::microseconds(700 * round));
    answered.insert(reports.begin(), reports.end());
    ASSERT_EQ(integrity(t.file()), "ok");
    t.reopen();
    std::map<std::string, int> per_batch;
    for (const auto& record : store::read_records(*t.store, "menus_repas")) {
      const auto id = record["id"].get<std::string>();
      ++per_batch[id.substr(0, id.find('-'))];
    }
    for (const auto& [batch, count] : per_batch) EXPECT_EQ(count, static_cast<int>(kBatch)) << "batch " << batch;
    for (auto b : answered) EXPECT_EQ(per_batch[std::to_string(b)], static_cast<int>(kBatch)) << "answered batch " << b;
    EXPECT_TRUE(journal::verify(*t.store).intacte);
    t.store.reset();
  }
}

TEST(CrashSafety, MovingTheMarkersIntoRowsLeavesTheOldListOrAllTheRows) {
  // Longer than any list a store kept, so that the move lasts long enough to be cut short.
  json list = json::array();
  for (int i = 0; i < 8000; ++i)
    list.push_back({{"table", "menus_repas"}, {"id", "m" + std::to_string(i)}, {"deleted_at", "2026-01-01T00:00:00.000Z"}, {"deleted_by", "awa"}});
  const std::string setup = "DROP TABLE tombstones_sync; PRAGMA user_version = 1; "
                            "INSERT INTO meta (cle, valeur) VALUES ('tombstones_sync', '" + list.dump() + "')";
  auto child = [](const std::filesystem::path& file) {
    return [file](int fd) {
      report(fd, 0);
      store::Store::open(file);
      report(fd, 1);
      for (;;) pause();
    };
  };
  // How long a whole move takes here, so that the kills below fall inside it.
  std::chrono::microseconds move_time{0};
  {
    testkit::TempStore t;
    t.store.reset();
    testkit::raw_sql(t.file(), setup);
    const auto start = std::chrono::steady_clock::now();
    run_and_kill(child(t.file()), 2, std::chrono::microseconds(0));
    move_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  int cut_short = 0, moved = 0;
  for (int attempt = 0; attempt <= 8; ++attempt) {
    testkit::TempStore t;
    t.store.reset();
    testkit::raw_sql(t.file(), setup);
    // The last attempt waits for the move to be answered.
    run_and_kill(child(t.file()), attempt == 8 ? 2 : 1, move_time * attempt / 8);
    ASSERT_EQ(integrity(t.file()), "ok");
    const auto version = number(t.file(), "PRAGMA user_version");
    const auto old_list = number(t.file(), "SELECT COUNT(*) FROM meta WHERE cle = 'tombstones_sync'");
    const auto rows = number(t.file(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tombstones_sync'") > 0
                          ? number(t.file(), "SELECT COUNT(*) FROM tombstones_sync")
                          : 0;
    if (version == 1) {
      ++cut_short;
      EXPECT_EQ(old_list, 1);
      EXPECT_EQ(rows, 0);
    } else {
      ++moved;
      EXPECT_EQ(version, store::kSchemaVersion);
      EXPECT_EQ(old_list, 0);
      EXPECT_EQ(rows, 2000);
    }
    t.reopen();
    auto markers = store::read_tombstones(*t.store);
    ASSERT_EQ(markers.size(), 2000u);
    EXPECT_EQ(markers.front()["id"], "m6000");
    EXPECT_EQ(markers.back()["id"], "m7999");
  }
  EXPECT_GT(cut_short, 0);
  EXPECT_GT(moved, 0);
}

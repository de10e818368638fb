// An answered save must survive the process being killed at any moment: a child saves in a loop and
// reports each answered save through a pipe, then is killed with SIGKILL mid-stream.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/journal/journal.h"
#include "core/store/records.h"
#include "core/store/test_store.h"

using namespace domelia;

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

[[noreturn]] void save_forever(const std::filesystem::path& file, int round, int report) {
  try {
    auto s = store::Store::open(file);
    for (std::uint32_t i = 0;; ++i) {
      const std::string id = "r" + std::to_string(round) + "-" + std::to_string(i);
      store::save_record(*s, "provisions_stocks", {{"id", id}, {"designation", "Riz " + std::to_string(i)}}, "awa");
      // Every fourth save also changes an earlier record, so that updates are killed mid-way too.
      if (i % 4 == 3)
        store::save_record(*s, "provisions_stocks", {{"id", "r" + std::to_string(round) + "-0"}, {"quantite_stock", i}}, "awa");
      if (write(report, &i, sizeof i) != sizeof i) _exit(2);
    }
  } catch (...) {
    _exit(3);
  }
}

}  // namespace

TEST(CrashSafety, AnsweredSavesSurviveSigkill) {
  testkit::TempStore t;
  t.store.reset();  // the children own the file while they run
  std::set<std::string> answered;
  for (int round = 0; round < 3; ++round) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_ends[0]);
      save_forever(t.file(), round, pipe_ends[1]);
    }
    close(pipe_ends[1]);
    // Let it answer a varying number of saves, then kill it without warning.
    std::uint32_t index = 0;
    int wanted = 40 + 37 * round;
    while (wanted-- > 0 && read(pipe_ends[0], &index, sizeof index) == sizeof index)
      answered.insert("r" + std::to_string(round) + "-" + std::to_string(index));
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
    while (read(pipe_ends[0], &index, sizeof index) == sizeof index)
      answered.insert("r" + std::to_string(round) + "-" + std::to_string(index));
    close(pipe_ends[0]);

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

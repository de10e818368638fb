#pragma once
// The devices' accepted writes, kept on disk until the principal has stored them. A write is answered
// only once its line is committed here (SQLite, synchronous=FULL, so fsync'd): a power cut after the
// answer finds it either in the principal's store or in this file, which the principal applies, in
// order, at its next start. Many devices writing at once share one commit (group commit): the first
// waiter writes everything queued so far, the others wait for that commit. The principal confirms
// what it stored; confirmed lines leave the file at once, so an old write never replays over a newer
// change.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "host/wifi/json_fields.h"

namespace domelia::store {
class Database;
}

namespace domelia::wifi {

inline constexpr const char* kWriteQueueFileName = "wifi_ecritures.sqlite3";

class WriteQueue {
 public:
  // Opens (creating when absent) the queue file; throws store::StoreError when it cannot.
  explicit WriteQueue(const std::filesystem::path& file);
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // The writes found in the file when it was opened, in their order, each with its `seq`.
  Json waiting_at_open() const;
  // Queues `entry` (given its `seq` member) and answers that number. Not yet durable.
  std::uint64_t add(Json& entry);
  // Blocks until the entry numbered `seq` is committed: true then, false when the disk refused it
  // (it is tried again with the next commit).
  bool wait_durable(std::uint64_t seq);
  // The principal stored (or journalled) these: they leave the file before this returns.
  void confirm(const std::vector<std::uint64_t>& seqs);
  // Entries queued or on disk and not confirmed.
  std::size_t waiting() const;

 private:
  bool commit(const std::vector<std::pair<std::uint64_t, std::string>>& batch);
  bool remove(const std::vector<std::uint64_t>& seqs);

  std::unique_ptr<store::Database> db_;
  Json at_open_ = Json::array();
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;  // one thread works on the file at a time, outside the lock
  std::uint64_t next_seq_ = 1;
  std::uint64_t durable_upto_ = 0;   // every seq up to this one was committed (or confirmed first)
  std::set<std::uint64_t> refused_;  // seqs whose commit failed and whose waiter has not yet been told
  std::vector<std::pair<std::uint64_t, std::string>> queued_;  // not yet committed
  std::set<std::uint64_t> on_disk_;                            // committed, not yet confirmed
  std::set<std::uint64_t> unremoved_;                          // confirmed, their removal failed
};

}  // namespace domelia::wifi

#include "host/wifi/write_queue.h"

#include <algorithm>

#include "core/store/database.h"
#include "host/net/http.h"

namespace domelia::wifi {

WriteQueue::WriteQueue(const std::filesystem::path& file) : db_(std::make_unique<store::Database>(file)) {
  db_->exec("CREATE TABLE IF NOT EXISTS ecritures (seq INTEGER PRIMARY KEY, corps TEXT NOT NULL)");
  auto rows = db_->prepare("SELECT seq, corps FROM ecritures ORDER BY seq");
  while (rows.step()) {
    const auto seq = static_cast<std::uint64_t>(rows.integer(0));
    next_seq_ = std::max(next_seq_, seq + 1);
    durable_upto_ = std::max(durable_upto_, seq);
    on_disk_.insert(seq);
    // Our own file, read as carefully as any other: a line that does not parse is not a write.
    Json entry = Json::parse(rows.text(1), nullptr, false);
    if (!entry.is_object()) continue;
    entry["seq"] = seq;
    at_open_.push_back(std::move(entry));
  }
}

WriteQueue::~WriteQueue() = default;

Json WriteQueue::waiting_at_open() const { return at_open_; }

std::uint64_t WriteQueue::add(Json& entry) {
  std::lock_guard l(mutex_);
  const std::uint64_t seq = next_seq_++;
  entry["seq"] = seq;
  queued_.emplace_back(seq, net::compact_json(entry));
  return seq;
}

namespace {
// Runs `body` in one write transaction: true once committed, false (rolled back) on any failure.
template <class Body>
bool committed(store::Database& db, Body body) {
  try {
    db.run("BEGIN IMMEDIATE");
    try {
      body();
      db.run("COMMIT");
    } catch (...) {
      if (db.in_transaction()) db.run("ROLLBACK");
      throw;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

bool WriteQueue::commit(const std::vector<std::pair<std::uint64_t, std::string>>& batch) {
  return committed(*db_, [&] {
    for (const auto& [seq, line] : batch) {
      db_->prepare("INSERT OR REPLACE INTO ecritures (seq, corps) VALUES (?, ?)")
          .bind(1, static_cast<std::int64_t>(seq))
          .bind(2, line)
          .run();
    }
  });
}

bool WriteQueue::remove(const std::vector<std::uint64_t>& seqs) {
  return committed(*db_, [&] {
    for (std::uint64_t seq : seqs)
      db_->prepare("DELETE FROM ecritures WHERE seq = ?").bind(1, static_cast<std::int64_t>(seq)).run();
  });
}

bool WriteQueue::wait_durable(std::uint64_t seq) {
  std::unique_lock l(mutex_);
  for (;;) {
    if (refused_.erase(seq)) return false;
    if (seq <= durable_upto_) return true;
    if (busy_) {
      changed_.wait(l);
      continue;
    }
    // This waiter commits for everyone queued so far; those who queue meanwhile share the next commit.
    busy_ = true;
    auto batch = std::move(queued_);
    queued_.clear();
    const std::uint64_t upto = next_seq_ - 1;
    l.unlock();
    const bool ok = batch.empty() || commit(batch);
    l.lock();
    busy_ = false;
    if (ok) {
      for (const auto& entry : batch) on_disk_.insert(entry.first);
      durable_upto_ = std::max(durable_upto_, upto);
    } else {
      for (const auto& entry : batch) refused_.insert(entry.first);
      queued_.insert(queued_.begin(), batch.begin(), batch.end());
    }
    changed_.notify_all();
  }
}

void WriteQueue::confirm(const std::vector<std::uint64_t>& seqs) {
  std::unique_lock l(mutex_);
  changed_.wait(l, [this] { return !busy_; });
  std::vector<std::uint64_t> gone(unremoved_.begin(), unremoved_.end());
  unremoved_.clear();
  for (std::uint64_t seq : seqs) {
    if (on_disk_.erase(seq)) {
      gone.push_back(seq);
      continue;
    }
    // Stored before its own commit came: it never needs to reach the file.
    queued_.erase(std::remove_if(queued_.begin(), queued_.end(), [&](const auto& e) { return e.first == seq; }),
                  queued_.end());
  }
  if (gone.empty()) return;
  busy_ = true;
  l.unlock();
  const bool ok = remove(gone);
  l.lock();
  busy_ = false;
  // Removed with the next confirmation: left in the file, they would be applied again at the next start.
  if (!ok) unremoved_.insert(gone.begin(), gone.end());
  changed_.notify_all();
}

std::size_t WriteQueue::waiting() const {
  std::lock_guard l(mutex_);
  return queued_.size() + on_disk_.size();
}

}  // namespace domelia::wifi

#pragma once
// What the store wrote, row by row, since a given point: the Wi-Fi host's copy is brought up to date
// from the rows that changed instead of being rebuilt whole. Temporary triggers on the connection
// report each row of a module table, each deletion marker, the accounts, the Structure profile, the
// strengthened login and the invitations that a write inserts, updates or deletes; what a rolled-back
// transaction or savepoint wrote is forgotten with it. The notes live in memory only, a bounded
// number of them: past the bound, or after a write that rewrote tables whole (a restore), the
// tracker says it cannot tell, and the reader falls back to reading everything.
// It may report a row that did not change (a statement that failed inside a write that went on);
// it never misses one that did.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace domelia::store {

class Database;

inline constexpr std::size_t kChangeLimit = 10000;

// What changed between two points, each row named once.
struct Changes {
  // table -> id -> whether the record was a real one (not training) before or after one of its changes:
  // a record that was only ever a training record was never shown to anyone.
  std::map<std::string, std::map<std::string, bool>> records;
  std::set<std::pair<std::string, std::string>> markers;  // (table, id) of deletion markers
  bool accounts = false;
  bool structure = false;
  bool strengthened_login = false;
  bool invitations = false;

  bool empty() const {
    return records.empty() && markers.empty() && !accounts && !structure && !strengthened_login && !invitations;
  }
};

class ChangeTracker {
 public:
  explicit ChangeTracker(std::size_t limit = kChangeLimit) : limit_(limit) {}

  // Installs the triggers on the connection (its tables must exist) and hands them to this tracker.
  void attach(Database& db);

  // Called by the triggers, inside the write under way. `kind` is one of the values below.
  enum Kind : int { record = 0, marker = 1, accounts = 2, setting = 3, internal_value = 4 };
  void note(int kind, std::string table, std::string id, bool visible);
  // The write under way changed more than rows can say (tables rewritten whole).
  void lose_track();

  // The write path: where a savepoint starts, undoing to it, dropping the uncommitted notes, and the
  // commit, after which the notes belong to a new point.
  std::size_t mark() const;
  void undo_to(std::size_t mark);
  void discard();
  void commit();

  // The point the last commit that changed anything reached (0 before any). Read inside a read
  // transaction of the store, it matches what that transaction sees.
  std::uint64_t position() const;
  // What changed after point `since` up to `position()`; nothing when it cannot tell (notes dropped
  // past the bound, tables rewritten, or a point this tracker never gave out).
  std::optional<Changes> since(std::uint64_t since) const;

 private:
  struct Note {
    std::uint64_t position = 0;
    int kind = 0;
    std::string table;
    std::string id;
    bool visible = false;
  };

  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::vector<Note> pending_;
  bool lost_ = false;  // the write under way cannot be told row by row
  std::deque<Note> log_;
  std::uint64_t position_ = 0;
  std::uint64_t floor_ = 0;  // changes after a point below this one are no longer all known
};

}  // namespace domelia::store

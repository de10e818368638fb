/*
 * Appends entries to the journal table and checks the hash chain they form. Each append reads the
 * chain head through head_of, which loads it once per connection. It links the new entry to that
 * head's digest and gives it an instant at least one millisecond past the head's. It then hashes
 * and inserts the entry and moves the cached head forward. verify walks every row by ascending
 * instant and rowid and recomputes each link; latest reads rows in the reverse order.
 */
#include "core/journal/journal.h"

#include <algorithm>

#include "core/security/sha256.h"
#include "core/store/instant.h"

namespace domelia::journal {

namespace {

// Shared by the selects and the insert, in Entry's member order; entry_from reads by position, so
// all three must keep this order.
constexpr const char* kColumns =
    "id, horodatage, utilisateur, action, cible, details, hash_precedent, hash_courant";

// Column i fills the i-th Entry member, which holds only when the query selected kColumns first.
Entry entry_from(const store::Statement& row) {
  return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.text(6), row.text(7)};
}

// The head of the chain, read once and then kept by the connection: every append would otherwise look
// it up again. The connection forgets it on any rollback, so an undone append never becomes a head.
struct Head {
  std::string hash;
  std::optional<std::int64_t> instant;  // none when the stored instant does not read back
};

Head& head_of(store::Database& db) {
  if (auto* known = db.remembered<Head>()) return *known;
  Head head{genesis_hash(), std::nullopt};
  // The same order verify walks, reversed: the newest instant, with ties broken by the later
  // rowid. An empty table leaves the genesis digest with no instant.
  auto query = db.prepare("SELECT hash_courant, horodatage FROM journal ORDER BY horodatage DESC, rowid DESC LIMIT 1");
  if (query.step()) {
    head.hash = query.text(0);
    // An instant that does not parse leaves this empty, and append then takes the clock reading
    // alone.
    head.instant = store::parse_instant(query.text(1));
  }
  return db.remember(std::move(head));
}

}  // namespace

Entry append(store::Database& db, std::chrono::system_clock::time_point now, const std::string& utilisateur,
             const std::string& action, const std::string& cible, const std::string& details) {
  Entry entry;
  auto& head = head_of(db);
  entry.hash_precedent = head.hash;
  std::int64_t instant = store::to_millis(now);
  // With the head at 1000 ms, a clock reading of 1000 or 990 gives 1001, while 1500 gives 1500.
  if (head.instant) instant = std::max(instant, *head.instant + 1);
  entry.id = store::new_uuid();
  entry.horodatage = store::format_instant(instant);
  entry.utilisateur = utilisateur;
  entry.action = action;
  entry.cible = cible;
  entry.details = details;
  // Every hashed field must be set before this line; the id is not part of the hashed text.
  entry.hash_courant = security::sha256_hex(chain_text(entry));

  auto insert = db.prepare(std::string("INSERT INTO journal (") + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, entry.id).bind(2, entry.horodatage).bind(3, entry.utilisateur).bind(4, entry.action);
  insert.bind(5, entry.cible).bind(6, entry.details).bind(7, entry.hash_precedent).bind(8, entry.hash_courant);
  insert.run();
  // Done after the insert, so the next append in this connection chains from this entry.
  head = {entry.hash_courant, instant};
  return entry;
}

Entry append(store::Store& store, const std::string& utilisateur, const std::string& action, const std::string& cible,
             const std::string& details) {
  // The store supplies the write transaction and its own clock.
  return store.write(
      [&](store::Database& db) { return append(db, store.now(), utilisateur, action, cible, details); });
}

Verification verify(store::Store& store) {
  return store.read([](store::Database& db) {
    Verification result;
    auto rows = db.prepare(std::string("SELECT ") + kColumns + " FROM journal ORDER BY horodatage, rowid");
    std::string expected = genesis_hash();
    std::size_t i = 0;
    while (rows.step()) {
      const Entry entry = entry_from(rows);
      // Only the first mismatch is recorded, and the walk goes on so that total counts every row.
      if (result.intacte && (entry.hash_precedent != expected || security::sha256_hex(chain_text(entry)) != entry.hash_courant)) {
        result.intacte = false;
        result.index = i;
      }
      // Follows the stored digest, not the recomputed one, so one altered entry does not also flag
      // the entries after it.
      expected = entry.hash_courant;
      ++i;
    }
    result.total = i;
    return result;
  });
}

std::vector<Entry> latest(store::Store& store, std::size_t n) {
  return store.read([n](store::Database& db) {
    std::vector<Entry> entries;
    auto rows = db.prepare(std::string("SELECT ") + kColumns +
                           " FROM journal ORDER BY horodatage DESC, rowid DESC LIMIT ?");
    // Capped so that a huge size_t cannot wrap when converted to the signed bind type.
    rows.bind(1, static_cast<std::int64_t>(std::min<std::size_t>(n, 1'000'000)));
    while (rows.step()) entries.push_back(entry_from(rows));
    return entries;
  });
}

}  // namespace domelia::journal

#include "core/store/store.h"

#include "core/store/schema.h"

namespace domelia::store {

Store::Transaction::Transaction(Database& db, const char* begin) : db_(db) { db_.exec(begin); }

Store::Transaction::~Transaction() {
  if (open_) {
    try {
      db_.exec("ROLLBACK");
    } catch (...) {
      // Nothing more can be done here; SQLite rolls back on its own when a commit could not happen.
    }
  }
}

void Store::Transaction::commit() {
  db_.exec("COMMIT");
  open_ = false;
}

std::unique_ptr<Store> Store::open(const std::filesystem::path& file, Clock clock) {
  if (!clock) clock = [] { return std::chrono::system_clock::now(); };
  auto db = std::make_unique<Database>(file);
  std::unique_ptr<Store> store(new Store(std::move(db), std::move(clock)));
  store->write([](Database& d) { create_schema(d); });
  return store;
}

}  // namespace domelia::store

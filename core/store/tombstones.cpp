#include "core/store/tombstones.h"

#include "core/catalogue/catalogue.h"
#include "core/journal/journal.h"
#include "core/store/module_rows.h"
#include "core/store/settings.h"

namespace domelia::store {

using nlohmann::json;

namespace {

constexpr const char* kMetaKey = "tombstones_sync";

std::string key_of(const json& entry) {
  return entry.at("table").get<std::string>() + "|" + entry.at("id").get<std::string>();
}

std::string text_member(const json& entry, const char* name) {
  auto it = entry.find(name);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<json> checked_tombstone(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto table = text_member(entry, "table");
  const auto id = text_member(entry, "id");
  if (id.empty() || !catalogue::is_module_table(table)) return std::nullopt;
  return json{{"table", table},
              {"id", id},
              {"deleted_at", text_member(entry, "deleted_at")},
              {"deleted_by", text_member(entry, "deleted_by")}};
}

TombstoneList TombstoneList::load(Database& db) {
  TombstoneList list;
  auto stored = read_value(db, KeyValueTable::meta, kMetaKey);
  if (stored && stored->is_array()) {
    for (const auto& entry : *stored) {
      if (auto checked = checked_tombstone(entry)) list.set(*checked);
    }
  }
  return list;
}

void TombstoneList::set(const json& entry) {
  const auto key = key_of(entry);
  auto it = index_.find(key);
  if (it != index_.end()) {
    entries_[it->second] = entry;
  } else {
    index_.emplace(key, entries_.size());
    entries_.push_back(entry);
  }
}

bool TombstoneList::remove(const std::string& table, const std::string& id) {
  auto it = index_.find(table + "|" + id);
  if (it == index_.end()) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
  reindex();
  return true;
}

void TombstoneList::cut() {
  if (entries_.size() <= kTombstoneLimit) return;
  entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(kTombstoneLimit));
  reindex();
}

void TombstoneList::reindex() {
  index_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(key_of(entries_[i]), i);
}

void TombstoneList::save(Database& db) const { write_value(db, KeyValueTable::meta, kMetaKey, json(entries_)); }

json read_tombstones(Store& store) {
  return store.read([](Database& db) { return json(TombstoneList::load(db).entries()); });
}

namespace {

void merge_into(Database& db, TombstoneList& stored, const json& list) {
  for (const auto& entry : list) {
    if (auto checked = checked_tombstone(entry)) stored.set(*checked);
  }
  stored.cut();
  stored.save(db);
}

void require_list(const json& list) {
  if (!list.is_array()) throw StoreError("La liste des marques de suppression doit être une liste.");
}

}  // namespace

json merge_tombstones(Store& store, const json& list) {
  require_list(list);
  return store.write([&](Database& db) {
    auto stored = TombstoneList::load(db);
    merge_into(db, stored, list);
    return json(stored.entries());
  });
}

std::size_t apply_tombstones(Store& store, const json& list, const std::string& user) {
  require_list(list);
  if (list.empty()) return 0;
  return store.write([&](Database& db) {
    std::size_t deleted = 0;
    for (const auto& entry : list) {
      auto checked = checked_tombstone(entry);
      if (!checked) continue;
      // A tombstone wins over the record whatever the record's own dates are.
      if (delete_row(db, module_for_table(checked->at("table").get<std::string>()), checked->at("id").get<std::string>()))
        ++deleted;
    }
    auto stored = TombstoneList::load(db);
    merge_into(db, stored, list);
    if (deleted > 0) journal::append(db, store.now(), user, "SYNC_TOMBSTONES", "sync_locale", "nb=" + std::to_string(deleted));
    return deleted;
  });
}

}  // namespace domelia::store

/*
 * Keeps one progress record per learner and module, as JSON in column donnees of table formation,
 * with the id, learner, module and state also in their own columns. record_evaluation reads the
 * stored record inside the same write, so the best note, the reference and the dates carry over,
 * and then replaces the row. read_progress returns a learner's records in catalogue order.
 * References come from the cryptographic random source.
 */
#include "core/formation/formation.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

#include "core/catalogue/catalogue.h"
#include "core/security/random.h"

namespace domelia::formation {

using nlohmann::json;

namespace {

// A missing row, or text that does not parse to a JSON object, gives nullopt, so the next
// evaluation starts from an empty record.
std::optional<json> read_one(store::Database& db, const std::string& id) {
  auto query = db.prepare("SELECT donnees FROM formation WHERE id = ?");
  query.bind(1, id);
  if (!query.step()) return std::nullopt;
  json record = json::parse(query.text(0), nullptr, false);
  if (!record.is_object()) return std::nullopt;
  return record;
}

std::string text_or_empty(const json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Four decimal digits, uniform: two random bytes, drawn again above the last whole multiple of 10 000.
std::string four_digits() {
  for (;;) {
    const auto bytes = security::random_bytes(2);
    const unsigned value = (static_cast<unsigned>(bytes[0]) << 8) | static_cast<unsigned>(bytes[1]);
    // Two bytes give 65 536 values, and keeping 0 to 59 999 gives each remainder six draws: 12345
    // gives 2345, while 65000 is drawn again.
    if (value >= 60000) continue;
    std::string digits = std::to_string(value % 10000);
    // Pads to four digits: value 7 gives 0007.
    return std::string(4 - digits.size(), '0') + digits;
  }
}

}  // namespace

std::string new_certificate_reference(const std::string& module_id) {
  std::string upper = module_id;
  // Uppercases byte by byte, so module1 becomes MODULE1.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return std::string(regles::certificat::prefixe) + upper + "-" + four_digits();
}

std::vector<json> read_progress(store::Store& store, const std::string& learner) {
  return store.read([&](store::Database& db) {
    std::vector<json> records;
    auto query = db.prepare("SELECT donnees FROM formation WHERE apprenant_id = ?");
    query.bind(1, learner);
    while (query.step()) {
      json record = json::parse(query.text(0), nullptr, false);
      if (record.is_object() && record.value("module_id", json()).is_string()) records.push_back(std::move(record));
    }
    auto rank = [](const json& r) {
      const auto* module = catalogue::find_module_by_id(r["module_id"].get<std::string>());
      // Modules missing from the catalogue rank after all known ones, and stable_sort keeps the
      // query's order among equal ranks.
      return module ? module - catalogue::modules().data() : static_cast<std::ptrdiff_t>(catalogue::modules().size());
    };
    std::stable_sort(records.begin(), records.end(), [&](const json& a, const json& b) { return rank(a) < rank(b); });
    return records;
  });
}

json record_evaluation(store::Store& store, const std::string& learner, const std::string& module_id, int score) {
  return store.write([&](store::Database& db) {
    const std::string id = learner + "::" + module_id;
    const json stored = read_one(db, id).value_or(json::object());
    auto note = stored.find("note");
    // A stored note that is absent or not a number counts as 0; a stored 16 and a score of 8 keep
    // 16.
    const int best = std::max(note != stored.end() && note->is_number() ? note->get<int>() : 0, score);
    std::string reference = text_or_empty(stored, "reference");
    if (reference.empty()) reference = new_certificate_reference(module_id);

    json record = {{"id", id},         {"apprenant_id", learner}, {"module_id", module_id},
                   {"etat", best >= kPassMark ? "reussi" : "en_cours"}, {"note", best}, {"reference", reference}};
    std::string success = text_or_empty(stored, "date_reussite");
    std::string issue = text_or_empty(stored, "date_delivrance");
    // Dates are set only while they are empty, so they stay at the day the note first reached the
    // pass mark.
    if (best >= kPassMark) {
      const std::string today = catalogue::local_date(store.now());
      if (success.empty()) success = today;
      if (issue.empty()) issue = today;
    }
    if (!success.empty()) record["date_reussite"] = success;
    if (!issue.empty()) record["date_delivrance"] = issue;

    auto write = db.prepare(
        "INSERT OR REPLACE INTO formation (id, apprenant_id, module_id, etat, donnees) VALUES (?, ?, ?, ?, ?)");
    // etat is also written to its own column, taken from the record just built.
    write.bind(1, id).bind(2, learner).bind(3, module_id).bind(4, record["etat"].get<std::string>()).bind(5, record.dump());
    write.run();
    return record;
  });
}

}  // namespace domelia::formation

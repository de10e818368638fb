// The store's part of the shared record cases: Save record and Delete records, as the principal
// applies what the Wi-Fi host accepted, replays included. Versions are not compared here (the host
// does it before anything reaches the store), so a base version in a case is not passed on.
#include <gtest/gtest.h>

#include "core/fiches/fiches.h"
#include "core/fiches/restauration.h"
#include "core/journal/journal.h"
#include "core/store/record_vectors.h"
#include "core/store/records.h"
#include "core/store/test_store.h"
#include "core/store/tombstones.h"

using namespace domelia;
using nlohmann::json;

namespace {

std::vector<json> markers_of(store::Store& s, const std::string& table) {
  std::vector<json> out;
  for (const auto& t : store::read_tombstones(s)) {
    if (t.value("table", "") == table) out.push_back(t);
  }
  return out;
}

TEST(RecordVectors, StoreRunsItsCases) {
  const json vectors = testkit::record_vectors();
  const std::string table = vectors.at("table");
  const std::string user = vectors.at("utilisateur");
  for (const json& c : testkit::record_cases(vectors, "magasin")) {
    const std::string name = c.at("nom");
    SCOPED_TRACE(name);
    testkit::TempStore t;
    store::Store& s = *t.store;
    const json& initial = c.at("initial");
    if (!initial.at("enregistrements").empty()) {
      fiches::replace_module_tables(s, json{{table, initial.at("enregistrements")}}, user);
    }
    for (const json& op : c.at("operations")) {
      // The store keeps no window of operations: it knows an operation by the record it wrote.
      if (op.contains("remplissage")) continue;
      const json& expected = op.at("attendu");
      const std::string where = name + " / " + op.at("op_uuid").get<std::string>();
      ASSERT_NE(expected.at("issue"), "conflit") << where << ": the store compares no version";
      const auto journal_before = journal::verify(s).total;
      t.advance(std::chrono::milliseconds(1000));
      if (op.at("type") == "delete") {
        const auto markers_before = markers_of(s, table);
        const auto deleted = fiches::delete_records(s, table, {op.at("id").get<std::string>()}, user, op.at("op_uuid"));
        if (expected.at("issue") == "deja_appliquee") {
          EXPECT_EQ(deleted, 0u) << where;
          EXPECT_EQ(markers_of(s, table), markers_before) << where << ": a delete already applied re-dates nothing";
        } else {
          EXPECT_EQ(deleted, 1u) << where;
          json marker;
          for (const auto& m : markers_of(s, table)) {
            if (m.at("id") == expected.at("marqueur").at("id")) marker = m;
          }
          testkit::expect_members(marker, expected.at("marqueur"), where);
        }
      } else {
        json data = op.at("record");
        data["op_uuid"] = op.at("op_uuid");
        const auto stored_before = store::read_record(s, table, data.at("id").get<std::string>());
        const json saved = fiches::save_record(s, table, data, user);
        if (expected.at("issue") == "deja_appliquee") {
          ASSERT_TRUE(stored_before.has_value()) << where;
          EXPECT_EQ(saved, *stored_before) << where << ": an operation already applied changes nothing";
        } else {
          testkit::expect_members(saved, expected.at("enregistrement"), where);
        }
      }
      EXPECT_EQ(journal::verify(s).total - journal_before, expected.at("ecrit").get<bool>() ? 1u : 0u) << where;
    }
    testkit::expect_records(store::read_records(s, table), c.at("final").at("enregistrements"), name + " records");
    testkit::expect_records(markers_of(s, table), c.at("final").at("marqueurs"), name + " markers");
  }
}

}  // namespace

// The Wi-Fi host's part of the shared record cases: each operation goes through the same entry as a
// device's request, with the session of an owner's account.
#include <gtest/gtest.h>

#include "core/store/record_vectors.h"
#include "host/wifi/protocol.h"
#include "host/wifi/runtime.h"

namespace domelia::wifi {
namespace {

// Keeps the entries whose "table" equals `table`, and also every entry with no "table" key; for
// example [{id:a}, {id:b, table:x}, {id:c, table:y}] filtered on "x" gives a and b.
std::vector<Json> of_table(const Json& list, const std::string& table) {
  std::vector<Json> out;
  for (const auto& entry : list) {
    if (!entry.contains("table") || entry.at("table") == table) out.push_back(entry);
  }
  return out;
}

TEST(RecordVectors, WifiHostRunsItsCases) {
  const Json vectors = testkit::record_vectors();
  // The vectors state their window size, and it must equal this host's kAppliedOperationsKept,
  // because the cases' expectations are computed for that count.
  EXPECT_EQ(vectors.at("fenetre_operations").get<std::size_t>(), kAppliedOperationsKept);
  const std::string table = vectors.at("table");
  const std::string user = vectors.at("utilisateur");
  for (const Json& c : testkit::record_cases(vectors, "serveur_wifi")) {
    const std::string name = c.at("nom");
    SCOPED_TRACE(name);
    // Each case gets a fresh runtime with no data folder and a clock that returns the same value
    // on every call, so repeated runs write the same timestamps.
    WifiRuntime rt(std::nullopt, [] { return std::uint64_t(1767225600000); });
    Json markers = Json::array();
    // The shared markers carry no table. Each one is given the case's table before the snapshot,
    // so the runtime and of_table file it under that table.
    for (Json m : c.at("initial").at("marqueurs")) {
      m["table"] = table;
      markers.push_back(m);
    }
    // The snapshot holds one active owner account, whose login is the vectors' user, plus the
    // case's initial records and markers.
    rt.apply_snapshot(Json{{"comptes", {{{"id", "c1"}, {"identifiant", user}, {"role", "proprietaire"}, {"actif", true}}}},
                           {"tables", {{table, c.at("initial").at("enregistrements")}}},
                           {"tombstones", markers}});
    // Every operation below uses this one session, as a device's request would.
    const std::string token = rt.create_session(rt.comptes[0], "Téléphone");
    for (const Json& op : c.at("operations")) {
      // A fill step upserts `count` records, each with its own op_uuid and id, into a separate
      // table. Each upsert must return 200, and the step checks nothing else.
      if (op.contains("remplissage")) {
        const int count = op.at("remplissage");
        for (int i = 0; i < count; ++i) {
          const std::string id = "remplissage-" + std::to_string(i);
          Json body{{"op_uuid", id}, {"type", "upsert"}, {"table", vectors.at("table_remplissage")}, {"record", {{"id", id}}}};
          ASSERT_EQ(write_operation(rt, token, body).status, 200) << i;
        }
        continue;
      }
      const Json& expected = op.at("attendu");
      const std::string where = name + " / " + op.at("op_uuid").get<std::string>();
      // record, id and base_version are copied only when the operation has them, so a missing
      // field stays missing rather than becoming null.
      Json body{{"op_uuid", op.at("op_uuid")}, {"type", op.at("type")}, {"table", table}};
      for (const char* key : {"record", "id", "base_version"}) {
        if (op.contains(key)) body[key] = op.at(key);
      }
      if (op.value("garder_ma_version", false)) body["force"] = true;
      // This is compared after the write: an operation marked as written must add exactly one
      // queued mutation.
      const std::size_t queued_before = rt.mutations.size();
      const net::Response response = write_operation(rt, token, body);
      const Json answer = Json::parse(response.body);
      EXPECT_EQ(response.status, expected.at("statut").get<int>()) << where << ": " << response.body;
      const std::string issue = expected.at("issue");
      if (issue == "conflit") {
        EXPECT_EQ(answer.value("conflit", false), true) << where;
        EXPECT_EQ(answer.value("erreur", ""), vectors.at("message_conflit")) << where;
        testkit::expect_members(answer.value("current", Json()), expected.at("courant"), where);
      } else {
        EXPECT_EQ(answer.value("ok", false), true) << where;
        // The answer must be flagged idempotent exactly when the expected issue is deja_appliquee.
        EXPECT_EQ(answer.value("idempotent", false), issue == "deja_appliquee") << where;
        if (expected.contains("enregistrement")) {
          testkit::expect_members(answer.value("record", Json()), expected.at("enregistrement"), where);
        }
        if (expected.contains("marqueur")) {
          Json marker;
          // If several markers match, the last one wins. If none matches, `marker` stays null and
          // is compared as null.
          for (const auto& m : of_table(rt.tombstones, table)) {
            if (m.at("id") == expected.at("marqueur").at("id")) marker = m;
          }
          testkit::expect_members(marker, expected.at("marqueur"), where);
        }
      }
      EXPECT_EQ(rt.mutations.size() - queued_before, expected.at("ecrit").get<bool>() ? 1u : 0u) << where;
    }
    // The final state is checked once, after all of the case's operations. Tombstones are filtered
    // to the case's table, so fill writes are left out.
    testkit::expect_records(of_table(rt.tables[table], table), c.at("final").at("enregistrements"), name + " records");
    testkit::expect_records(of_table(rt.tombstones, table), c.at("final").at("marqueurs"), name + " markers");
  }
}

}  // namespace
}  // namespace domelia::wifi

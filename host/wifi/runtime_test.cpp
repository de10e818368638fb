/*
 * Tests of the Wi-Fi host's runtime, each on a fresh runtime whose clock is the fixture's `now`
 * and whose state file sits in a throwaway temp folder. Device traffic goes through the protocol
 * helpers (`write_operation`, `read_data`, `login`) so writes and refreshes take the same path as
 * a device request, session check included, while the principal's side is played by calling
 * `apply_snapshot`, `apply_difference` and `pull` directly. The tests check how the principal's
 * data merges with device writes not yet pulled, when the content tag moves and when a refresh can
 * carry only the changes, session checks and revocation, the state file, challenges and the bound
 * on applied operations. Calling `make()` again gives a second runtime over the same folder,
 * standing for a new process with a new run tag.
 */
#include "host/wifi/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/security/token.h"
#include "host/wifi/protocol.h"
#include "host/wifi/session_token.h"
#include "host/wifi/state_file.h"

namespace domelia::wifi {
namespace {

namespace fs = std::filesystem;
// Every time in these tests is counted from this fixed clock value, so expiries and idle limits
// land on known instants.
constexpr std::uint64_t kStart = 1767225600000;  // 2026-01-01T00:00:00.000Z
// One minute in milliseconds: the idle cases use 4 minutes (still live) and 6 minutes (past the
// 5-minute limit the refusal message names).
constexpr std::uint64_t kMinute = 60000;

// The smallest account the session and login code read; `actif` false gives an account whose
// sessions are refused, and `pin_hash_hex` "aa" is what the first-access login below sends back.
Json account(const std::string& id, const std::string& identifiant, const std::string& role, bool actif = true) {
  return Json{{"id", id}, {"identifiant", identifiant}, {"nom_complet", "Awa Diallo"}, {"role", role},
              {"actif", actif}, {"sel_hex", "00ff"}, {"pin_hash_hex", "aa"}};
}

// Members are initialised in declaration order, so `now` and `folder` are set before `rt = make()`
// runs and reads them.
struct WifiRuntimeRules : ::testing::Test {
  std::uint64_t now = kStart;
  // A random suffix per fixture keeps each test's state file apart from every other test's.
  fs::path folder = fs::temp_directory_path() / ("wifi-runtime-" + security::random_hex(6));
  std::unique_ptr<WifiRuntime> rt = make();

  std::unique_ptr<WifiRuntime> make() {
    // The clock reads `now` through `this` at each call, so a test moves time just by changing
    // `now`; the runtime must not outlive the fixture.
    return std::make_unique<WifiRuntime>(folder, [this] { return now; });
  }
  ~WifiRuntimeRules() override {
    // The error_code overload keeps a folder that was never created from throwing in the
    // destructor.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  Json body_of(const net::Response& r) { return Json::parse(r.body); }
  // Goes through `write_operation` with a device token, so session checks, refusals and replays
  // behave as for a real device request.
  net::Response write(const std::string& token, Json op) { return write_operation(*rt, token, op); }
  // An upsert of a bare record into provisions_stocks; sending the same `op_uuid` twice is how the
  // tests replay a write.
  Json upsert(const std::string& op_uuid, const std::string& id) {
    return Json{{"op_uuid", op_uuid}, {"type", "upsert"}, {"table", "provisions_stocks"}, {"record", {{"id", id}}}};
  }
  // The table's ids in list order, which is how the tests check both what is kept and where each
  // record sits.
  std::vector<std::string> ids(const std::string& table) {
    std::vector<std::string> out;
    for (const auto& r : rt->tables[table]) out.push_back(r["id"]);
    return out;
  }
};

// Records are found by id through an index; a deletion and a creation that leave a table as long
// as before must not leave it pointing at the wrong record.
TEST_F(WifiRuntimeRules, RecordsAreFoundByIdAfterDeletionsAndCreationsOfEveryOrigin) {
  rt->apply_snapshot(Json{{"comptes", {account("c1", "awa", "gestionnaire")}},
                          {"tables", {{"provisions_stocks", {{{"id", "p1"}}, {{"id", "p2"}}, {{"id", "p3"}}}}}}});
  const std::string token = rt->create_session(rt->comptes[0], "Téléphone");
  ASSERT_NE(rt->find_record("provisions_stocks", "p3"), nullptr);
  // Deleting p1 and then appending p4 leaves the list three long again but with every record moved
  // one place, so the index has to notice more than the length to still find p3.
  ASSERT_EQ(write(token, {{"op_uuid", "op-d"}, {"type", "delete"}, {"table", "provisions_stocks"}, {"id", "p1"}}).status, 200);
  ASSERT_EQ(write(token, upsert("op-n", "p4")).status, 200);
  // The marker for p2 takes it out while p5 is appended: again three records, positions shifted a
  // second time.
  rt->apply_difference(Json{{"tombstones_ajoutes", {{{"table", "provisions_stocks"}, {"id", "p2"}, {"deleted_at", "x"}}}},
                            {"tables", {{"provisions_stocks", {{{"id", "p5"}}}}}}});
  // Records already present are replaced where they stand: p3 and p5 keep slots 0 and 2, which is
  // why slot 2 is expected to carry n = 5.
  rt->apply_difference(Json{{"tables", {{"provisions_stocks", {{{"id", "p3"}, {"n", 3}}, {{"id", "p5"}, {"n", 5}}}}}}});
  EXPECT_EQ(ids("provisions_stocks"), (std::vector<std::string>{"p3", "p4", "p5"}));
  EXPECT_EQ(rt->tables["provisions_stocks"][2]["n"], 5);
  for (const char* id : {"p3", "p4", "p5"}) EXPECT_EQ(text_of(*rt->find_record("provisions_stocks", id), "id"), id);
  // p1 was deleted by the device, p2 by the principal's marker, and p9 never existed; each must
  // come back null.
  for (const char* id : {"p1", "p2", "p9"}) EXPECT_EQ(rt->find_record("provisions_stocks", id), nullptr) << id;
  // A list replaced by a snapshot is indexed again.
  rt->apply_snapshot(Json{{"tables", {{"provisions_stocks", {{{"id", "q1"}}, {{"id", "q2"}}, {{"id", "q3"}}}}}}});
  // A snapshot replaces the whole list, so none of the earlier ids may still resolve through an
  // index built for the old list.
  EXPECT_EQ(rt->find_record("provisions_stocks", "p3"), nullptr);
  EXPECT_NE(rt->find_record("provisions_stocks", "q2"), nullptr);
}

// A difference changes only what it names; a device write not pulled yet stays over it.
TEST_F(WifiRuntimeRules, DifferenceChangesOnlyWhatItNamesAndKeepsDeviceWritesNotYetPulled) {
  rt->apply_snapshot(Json{{"comptes", {account("c1", "awa", "gestionnaire")}},
                          {"structure", {{"devise", "CDF"}}},
                          {"tables", {{"provisions_stocks", {{{"id", "p1"}, {"n", 1}}, {{"id", "p2"}, {"n", 1}},
                                                             {{"id", "p3"}, {"n", 1}}, {{"id", "p4"}, {"n", 1}}}},
                                      {"menus_repas", {{{"id", "m1"}}}}}},
                          {"tombstones", {{{"table", "provisions_stocks"}, {"id", "p9"}, {"deleted_at", "x"}}}}});
  const std::string token = rt->create_session(rt->comptes[0], "Téléphone");
  // The device's version of p4 has no `n`; the difference below sends p4 with n = 5, and the
  // device's version must win until pulled.
  ASSERT_EQ(write(token, upsert("op-1", "p4")).status, 200);  // not pulled yet
  // A fixed account text, so only the data part of the tag can move in this test.
  const std::string tag = rt->content_tag("{}");
  const auto revision = rt->revision;

  rt->apply_difference(Json{
      {"tables", {{"provisions_stocks", {{{"id", "p1"}, {"n", 2}},          // replaced
                                         {{"id", "p9"}, {"n", 1}},          // written again: its marker goes
                                         {{"id", "p3"}, {"est_formation", true}},  // now training: out
                                         {{"id", "p4"}, {"n", 5}}}}}},      // the device's write stays
      {"tombstones_ajoutes", {{{"table", "provisions_stocks"}, {"id", "p2"}, {"deleted_at", "y"}}}},
      {"retires", {{{"table", "menus_repas"}, {"id", "m1"}}}}});
  // Traced: p1 replaced in slot 0, p2 removed by its new marker, p3 removed because it is now a
  // training record, p4 kept as the device wrote it, p9 appended at the end.
  EXPECT_EQ(ids("provisions_stocks"), (std::vector<std::string>{"p1", "p4", "p9"}));
  EXPECT_EQ(rt->tables["provisions_stocks"][0]["n"], 2);
  EXPECT_FALSE(rt->tables["provisions_stocks"][1].contains("n")) << "the device's own version";
  EXPECT_TRUE(rt->tables["menus_repas"].empty());
  // The difference wrote p9 again, so its old marker goes and only the new p2 marker is left.
  ASSERT_EQ(rt->tombstones.size(), 1u);
  EXPECT_EQ(rt->tombstones[0]["id"], "p2");
  EXPECT_EQ(rt->structure["devise"], "CDF") << "absent members stay";
  // A difference counts one revision however many members it carries.
  EXPECT_EQ(rt->revision, revision + 1);
  EXPECT_NE(rt->content_tag("{}"), tag);

  // The same difference again moves no tag.
  const std::string settled = rt->content_tag("{}");
  // p1 already holds n = 2, so nothing the devices see changes and the data generation, hence the
  // tag, stays put.
  rt->apply_difference(Json{{"tables", {{"provisions_stocks", {{{"id", "p1"}, {"n", 2}}}}}}});
  EXPECT_EQ(rt->content_tag("{}"), settled);
}

TEST_F(WifiRuntimeRules, SnapshotKeepsDeviceWritesNotYetPulledAndCountsRevisions) {
  EXPECT_EQ(rt->revision, 1u);
  rt->apply_snapshot(Json{{"comptes", {account("c1", "awa", "gestionnaire")}},
                          {"tables", {{"provisions_stocks", {{{"id", "p1"}}}}}}});
  // Revisions go 1, then 2 after the snapshot; below, each accepted write adds one, while a replay
  // adds none (2 + 2 writes = 4).
  EXPECT_EQ(rt->revision, 2u);
  const std::string token = rt->create_session(rt->comptes[0], "Téléphone");
  int told = 0;  // the principal is woken once per accepted write, not for a repeated one
  rt->on_accepted_write = [&] { ++told; };

  EXPECT_EQ(write(token, upsert("op-1", "p2")).status, 200);
  // The same `op_uuid` again: answered 200 but neither applied nor counted nor told to the
  // principal.
  EXPECT_EQ(write(token, upsert("op-1", "p2")).status, 200);
  EXPECT_EQ(write(token, Json{{"op_uuid", "op-2"}, {"type", "delete"}, {"table", "provisions_stocks"}, {"id", "p1"}}).status, 200);
  EXPECT_EQ(rt->revision, 4u);
  EXPECT_EQ(told, 2);
  rt->on_accepted_write = nullptr;

  // The principal has not pulled yet: its copy still has p1 and lacks p2.
  rt->apply_snapshot(Json{{"tables", {{"provisions_stocks", {{{"id", "p1"}}}}}}});
  EXPECT_EQ(ids("provisions_stocks"), std::vector<std::string>{"p2"});
  EXPECT_EQ(rt->revision, 5u);

  Json first = rt->pull();
  ASSERT_EQ(first["mutations"].size(), 2u);
  // The queued write carries record version 1, and the delete carries the identifiant of the
  // account that made it.
  EXPECT_EQ(first["mutations"][0]["record"]["version_enregistrement"], 1);
  EXPECT_EQ(first["mutations"][1]["utilisateur"], "awa");
  EXPECT_EQ(first["revision"], 5);
  // `pull` hands each mutation out once: a second pull returns none, though the entries stay in
  // the queue file until confirmed.
  Json second = rt->pull();
  EXPECT_TRUE(second["mutations"].empty());

  // Once pulled, the principal's copy is the truth again; training records never reach a device.
  rt->apply_snapshot(Json{{"tables", {{"provisions_stocks", {{{"id", "p3"}}, {{"id", "f1"}, {"est_formation", true}}}}}}});
  EXPECT_EQ(ids("provisions_stocks"), std::vector<std::string>{"p3"});
  // `comptes` given as a string is skipped, so the account list from before stays at one entry.
  rt->apply_snapshot(Json{{"tables", {{"provisions_stocks", {{{"id", "p3"}}}}}}, {"comptes", "pas une liste"}});
  EXPECT_EQ(ids("provisions_stocks"), std::vector<std::string>{"p3"});
  EXPECT_EQ(rt->comptes.size(), 1u) << "a member of the wrong type is ignored";
}

// A device's refresh is answered "unchanged" until something it would receive changes; the
// principal publishing the same household again every 2 seconds is not a change.
TEST_F(WifiRuntimeRules, RefreshTagMovesOnlyWithWhatTheAnswerCarries) {
  const Json household{{"structure", {{"nomOrganisme", "Ménage Diallo"}}},
                       {"comptes", {account("c1", "awa", "gestionnaire"), account("c2", "kofi", "operateur")}},
                       {"tables", {{"provisions_stocks", {{{"id", "p1"}, {"nom", "Riz"}}}}}},
                       {"tombstones", Json::array()}};
  rt->apply_snapshot(household);
  const std::string token = rt->create_session(rt->comptes[0], "Téléphone");
  // `since` unset asks for the usual answer without a tag; an empty string asks for a tagged whole
  // answer; a tag asks whether anything changed since it.
  auto refresh = [&](std::optional<std::string> since) {
    net::Response r = read_data(*rt, token, since);
    EXPECT_EQ(r.status, 200) << r.body;
    return body_of(r);
  };
  auto with = [&](const char* key, Json value) {
    Json changed = household;
    changed[key] = std::move(value);
    return changed;
  };

  Json plain = refresh(std::nullopt);
  EXPECT_FALSE(plain.contains("etiquette")) << "without a tag the answer is the usual one";
  Json tagged = refresh("");
  const std::string first_tag = tagged["etiquette"];
  tagged.erase("etiquette");
  // Apart from the tag, the tagged whole answer must match the untagged one exactly.
  EXPECT_EQ(tagged, plain);

  struct Case {
    const char* event;
    std::function<void()> happen;
    bool moves;
  };
  // Each event runs in turn over the result of the previous ones; `moves` says whether the first
  // account's refresh must then carry new content and a new tag.
  const Case cases[] = {
      {"the same household published again", [&] { rt->apply_snapshot(household); }, false},
      {"a publish that carries no data", [&] { rt->apply_snapshot(Json{{"app_version", "9"}}); }, false},
      {"another account changes", [&] { rt->apply_snapshot(with("comptes", {account("c1", "awa", "gestionnaire")})); }, false},
      {"a refused write", [&] { write(token, Json{{"op_uuid", "x"}, {"type", "fusion"}, {"table", "provisions_stocks"}}); }, false},
      {"a device write", [&] { write(token, upsert("op-1", "p2")); }, true},
      {"the principal republishes before pulling that write", [&] { rt->apply_snapshot(household); }, false},
      {"the same write replayed", [&] { write(token, upsert("op-1", "p2")); }, false},
      {"a device delete", [&] { write(token, Json{{"op_uuid", "op-2"}, {"type", "delete"}, {"table", "provisions_stocks"}, {"id", "p2"}}); }, true},
      {"a record changed on the principal",
       [&] { rt->apply_snapshot(with("tables", {{"provisions_stocks", {{{"id", "p1"}, {"nom", "Riz brisé"}}}}})); }, true},
      {"a deletion marker from the principal",
       [&] { rt->apply_snapshot(with("tombstones", {{{"table", "provisions_stocks"}, {"id", "p9"}}})); }, true},
      {"the structure renamed", [&] { rt->apply_snapshot(with("structure", {{"nomOrganisme", "Foyer Diallo"}})); }, true},
      {"the account's role changed",
       [&] { rt->apply_snapshot(with("comptes", {account("c1", "awa", "operateur"), account("c2", "kofi", "operateur")})); }, true},
  };
  std::string tag = first_tag;
  for (const auto& c : cases) {
    c.happen();
    Json answer = refresh(tag);
    if (c.moves) {
      EXPECT_NE(answer["etiquette"], tag) << c.event;
      EXPECT_TRUE(answer.contains("tables")) << c.event;
      tag = answer.value("etiquette", "");
    } else {
      // An unchanged answer carries exactly these four members and nothing else.
      EXPECT_EQ(answer, (Json{{"ok", true}, {"inchange", true}, {"etiquette", tag}, {"revision", rt->revision}})) << c.event;
    }
  }

  // Another run of the host never takes an old tag for its own, even over the same data.
  rt = make();
  rt->apply_snapshot(household);
  const std::string again = rt->create_session(rt->comptes[0], "Téléphone");
  Json fresh = body_of(read_data(*rt, again, first_tag));
  EXPECT_TRUE(fresh.contains("tables"));
  EXPECT_NE(fresh["etiquette"], first_tag);
}

// A phone's copy as it merges what it received: a whole answer replaces it; a difference writes its
// records over the phone's (dropping their markers) and its markers remove their records.
struct PhoneCopy {
  // Records by table and id, so merge order doesn't matter when two copies are compared.
  std::map<std::string, std::map<std::string, Json>> tables;  // table -> id -> record
  // Deletion markers keyed by (table, id), as the runtime's change log keys them.
  std::map<std::pair<std::string, std::string>, Json> markers;
  Json structure, compte;

  void merge(const Json& answer) {
    // Anything but a difference is a whole answer and starts the copy over.
    if (!answer.value("difference", false)) *this = PhoneCopy{};
    if (answer.contains("structure")) structure = answer["structure"];
    // `compte` is taken from every answer, difference or not.
    compte = answer["compte"];
    for (const auto& [table, rows] : answer["tables"].items())
      for (const Json& r : rows) {
        tables[table][r["id"]] = r;
        // A record sent means it exists, so any marker the phone holds for it is dropped.
        markers.erase({table, r["id"]});
      }
    for (const Json& m : answer["tombstones"]) {
      markers[{m["table"], m["id"]}] = m;
      // The count check keeps a marker for a table the phone has no records of from adding an
      // empty table, which would make the copy differ from a whole answer.
      if (tables.count(m["table"])) tables[m["table"]].erase(m["id"].get<std::string>());
    }
    if (!answer.value("difference", false))  // a whole answer lists empty tables too
      for (const auto& [table, rows] : answer["tables"].items()) tables[table];
  }
  bool operator==(const PhoneCopy& o) const {
    return tables == o.tables && markers == o.markers && structure == o.structure && compte == o.compte;
  }
};

// After each kind of change, a phone holding the tag of before gets only what changed, and its copy
// merged with it is the copy a whole answer gives.
TEST_F(WifiRuntimeRules, ARefreshFromARecentTagCarriesOnlyWhatChanged) {
  Json kofi = account("c2", "kofi", "operateur");
  kofi["modules"] = {"module1", "module2", "module3"};  // neither staff nor budget
  rt->apply_snapshot(Json{{"structure", {{"nomOrganisme", "Ménage Diallo"}}},
                          {"comptes", {account("c1", "awa", "gestionnaire"), kofi}},
                          {"tables", {{"provisions_stocks", {{{"id", "p1"}, {"nom", "Riz"}}, {{"id", "p2"}, {"nom", "Sel"}}}},
                                      {"menus_repas", {{{"id", "m1"}, {"plat", "Ndolé"}}}},
                                      {"budget_foyer", {{{"id", "b1"}, {"montant", 5}}}}}},
                          {"tombstones", Json::array()}});
  const std::string awa = rt->create_session(rt->comptes[0], "Téléphone");
  const std::string kofi_token = rt->create_session(rt->comptes[1], "Téléphone");
  auto refresh = [&](const std::string& token, std::optional<std::string> since) {
    net::Response r = read_data(*rt, token, since);
    EXPECT_EQ(r.status, 200) << r.body;
    return body_of(r);
  };
  auto mutate = [&](Json op) { EXPECT_EQ(write(awa, std::move(op)).status, 200); };
  // Builds a snapshot from the runtime's current tables with one table replaced, so only that
  // table's content differs from what the runtime holds.
  auto household_with = [&](const char* table, Json rows) {
    Json tables = rt->tables;
    tables[table] = std::move(rows);
    return Json{{"tables", std::move(tables)}};
  };

  struct Case {
    const char* event;
    std::function<void()> happen;
    Json tables;                        // what the difference names: table -> ids
    std::vector<std::string> markers;   // ids of the markers sent
    bool structure;
  };
  // Each row: the event, the tables and ids the difference must name, the marker ids it must send,
  // and whether it must carry the structure.
  const Case cases[] = {
      {"a device writes a record", [&] { mutate(upsert("op-1", "p3")); }, {{"provisions_stocks", {"p3"}}}, {}, false},
      {"the principal changes one", [&] { rt->apply_difference({{"tables", {{"provisions_stocks", {{{"id", "p1"}, {"nom", "Riz brisé"}}}}}}}); },
       {{"provisions_stocks", {"p1"}}}, {}, false},
      {"a device deletes one", [&] { mutate({{"op_uuid", "op-2"}, {"type", "delete"}, {"table", "provisions_stocks"}, {"id", "p2"}}); },
       Json::object(), {"p2"}, false},
      {"the principal deletes one", [&] { rt->apply_difference({{"tombstones_ajoutes", {{{"table", "menus_repas"}, {"id", "m1"}, {"deleted_at", "x"}}}}}); },
       Json::object(), {"m1"}, false},
      {"a deleted record written again", [&] { mutate(Json{{"op_uuid", "op-3"}, {"type", "upsert"}, {"table", "menus_repas"}, {"record", {{"id", "m1"}}}}); },
       {{"menus_repas", {"m1"}}}, {}, false},
      {"the profile changes", [&] { rt->apply_difference({{"structure", {{"nomOrganisme", "Foyer Diallo"}}}}); }, Json::object(), {}, true},
      {"the own account changes", [&] {
         Json renamed = rt->comptes;
         renamed[0]["nom_complet"] = "Awa Diallo-Koné";
         rt->apply_difference({{"comptes", renamed}});
       }, Json::object(), {}, false},
      {"a training record and a real one", [&] {
         // f1 is a training record and is dropped on the way in, so only p4 is named.
         rt->apply_difference({{"tables", {{"provisions_stocks", {{{"id", "f1"}, {"est_formation", true}}, {{"id", "p4"}}}}}}});
       }, {{"provisions_stocks", {"p4"}}}, {}, false},
      {"a whole snapshot with one record changed", [&] {
         Json rows = rt->tables["budget_foyer"];
         rows[0]["montant"] = 6;
         // A whole snapshot is compared with what the runtime held, record by record: only b1,
         // whose `montant` went from 5 to 6, is named.
         rt->apply_snapshot(household_with("budget_foyer", rows));
       }, {{"budget_foyer", {"b1"}}}, {}, false},
      {"a whole snapshot with a marker more", [&] {
         Json markers = rt->tombstones;
         markers.push_back({{"table", "menus_repas"}, {"id", "m9"}, {"deleted_at", "y"}});
         // A snapshot with only `tombstones` leaves tables and structure as they are; the one
         // marker not seen before is the only one sent.
         rt->apply_snapshot({{"tombstones", markers}});
       }, Json::object(), {"m9"}, false},
  };
  PhoneCopy phone;
  Json first = refresh(awa, "");
  phone.merge(first);
  std::string tag = first["etiquette"];
  for (const auto& c : cases) {
    c.happen();
    Json answer = refresh(awa, tag);
    // After every case the tag from the step before must still be answerable by difference.
    ASSERT_TRUE(answer.value("difference", false)) << c.event << ": " << answer.dump();
    Json named = Json::object();
    for (const auto& [table, rows] : answer["tables"].items())
      for (const Json& r : rows) named[table].push_back(r["id"]);
    EXPECT_EQ(named, c.tables) << c.event;
    std::vector<std::string> markers;
    for (const Json& m : answer["tombstones"]) markers.push_back(m["id"]);
    EXPECT_EQ(markers, c.markers) << c.event;
    EXPECT_EQ(answer.contains("structure"), c.structure) << c.event;
    // The own account is sent in full with every answer, including a difference that names no
    // table.
    EXPECT_EQ(answer["compte"], public_view(rt->comptes[0])) << c.event;
    EXPECT_NE(answer["etiquette"], tag) << c.event;
    phone.merge(answer);
    PhoneCopy whole;
    whole.merge(refresh(awa, std::nullopt));
    // The copy built from differences must equal one built from a fresh whole answer: the check
    // that no change was left out.
    EXPECT_TRUE(phone == whole) << c.event;
    tag = answer["etiquette"];
    // Asking again with the tag just received must find nothing new.
    EXPECT_TRUE(refresh(awa, tag).value("inchange", false)) << c.event;
  }
  EXPECT_EQ(rt->tables.dump().find("f1"), std::string::npos) << "training records never reach a device";

  // From the first tag, every change at once; a restricted account only hears of its modules.
  Json since_start = refresh(awa, first["etiquette"].get<std::string>());
  EXPECT_TRUE(since_start.value("difference", false));
  EXPECT_TRUE(since_start["tables"].contains("budget_foyer"));
  Json kofi_first = refresh(kofi_token, "");
  // The second account's module list leaves out budget_foyer, so its whole answer has no such
  // table.
  EXPECT_FALSE(kofi_first["tables"].contains("budget_foyer"));
  rt->apply_difference({{"tables", {{"budget_foyer", {{{"id", "b2"}, {"montant", 9}}}}, {"menus_repas", {{{"id", "m2"}}}}}},
                        {"tombstones_ajoutes", {{{"table", "budget_foyer"}, {"id", "b1"}, {"deleted_at", "z"}}}}});
  Json kofi_since = refresh(kofi_token, kofi_first["etiquette"].get<std::string>());
  // b2 and the b1 marker both belong to budget_foyer, so the restricted account hears only of m2
  // and gets no markers.
  EXPECT_EQ(kofi_since["tables"], (Json{{"menus_repas", {{{"id", "m2"}}}}}));
  EXPECT_TRUE(kofi_since["tombstones"].empty());
}

// Whatever a phone's tag cannot be answered from gets the whole answer with the current tag.
TEST_F(WifiRuntimeRules, ATagThatCannotBeAnsweredByDifferenceGetsTheWholeAnswer) {
  Json kofi = account("c2", "kofi", "operateur");
  kofi["modules"] = {"module1", "module2"};
  const Json household{{"comptes", {account("c1", "awa", "gestionnaire"), kofi}},
                       {"tables", {{"provisions_stocks", {{{"id", "p1"}}, {{"id", "p2"}}}}}}};
  rt->apply_snapshot(household);
  std::string awa = rt->create_session(rt->comptes[0], "Téléphone");
  auto answer_to = [&](const std::string& token, const std::string& since) { return body_of(read_data(*rt, token, since)); };
  auto whole = [&](const Json& a) { return a.contains("tables") && !a.contains("difference") && a.contains("etiquette"); };
  // An empty `since` gives the current tag, which the difference below must leave answerable by
  // difference.
  const std::string tag = answer_to(awa, "")["etiquette"];
  rt->apply_difference({{"tables", {{"provisions_stocks", {{{"id", "p3"}}}}}}});
  ASSERT_TRUE(answer_to(awa, tag).value("difference", false));

  // The text between the first and second dash of the tag, which the replacements below overwrite
  // as the generation.
  const std::string gen = tag.substr(tag.find('-') + 1, tag.find('-', tag.find('-') + 1) - tag.find('-') - 1);
  // A foreign word, a trailing character, a leading dash, a tag cut at its last dash, a generation
  // this run has not reached, and a 20-digit generation beyond the range of a 64-bit count: each
  // must get the whole answer.
  for (const std::string& garbage : {std::string("autre"), tag + "x", "-" + tag, tag.substr(0, tag.rfind('-')),
                                     std::string(tag).replace(tag.find('-') + 1, gen.size(), "999999"),
                                     std::string(tag).replace(tag.find('-') + 1, gen.size(), "99999999999999999999")}) {
    EXPECT_TRUE(whole(answer_to(awa, garbage))) << garbage;
  }

  // A record gone from the devices' view without a marker: only a whole answer tells it.
  const std::string before_removal = answer_to(awa, "")["etiquette"];
  // `retires` takes p1 out without a marker, which a difference has no way to tell a device.
  rt->apply_difference({{"retires", {{{"table", "provisions_stocks"}, {"id", "p1"}}}}});
  EXPECT_TRUE(whole(answer_to(awa, before_removal)));

  // More changes than the log keeps: a tag from before them is too old.
  const std::string old = answer_to(awa, "")["etiquette"];
  // The loop runs kChangeLogEntries / 1000 + 1 times; with 20000 that is 21 differences of 1000
  // new ids each, 21000 changes, more than the log keeps, so the old tag falls below its floor.
  for (std::size_t i = 0; i <= kChangeLogEntries / 1000; ++i) {
    Json rows = Json::array();
    for (int k = 0; k < 1000; ++k) rows.push_back({{"id", "x" + std::to_string(i * 1000 + k)}});
    rt->apply_difference({{"tables", {{"menus_repas", rows}}}});
  }
  EXPECT_TRUE(whole(answer_to(awa, old)));

  // The account's modules changed: every table it may see again.
  const std::string kofi_token = rt->create_session(rt->comptes[1], "Téléphone");
  const std::string kofi_tag = answer_to(kofi_token, "")["etiquette"];
  Json wider = rt->comptes;
  // A third module for the second account changes its modules key, so its old tag must get every
  // table it may now see.
  wider[1]["modules"] = {"module1", "module2", "module3"};
  rt->apply_difference({{"comptes", wider}});
  EXPECT_TRUE(whole(answer_to(kofi_token, kofi_tag)));

  // A tag of an earlier run of the host, over the same data.
  const std::string earlier = answer_to(awa, "")["etiquette"];
  // A new run over the same household: the earlier run's tag must not be read as this one's.
  rt = make();
  rt->apply_snapshot(household);
  awa = rt->create_session(rt->comptes[0], "Téléphone");
  EXPECT_TRUE(whole(answer_to(awa, earlier)));
}

// Device writes between the principal's differences: a tag from any point gets each change since,
// the device's version of a record it wrote and the principal has not pulled yet.
TEST_F(WifiRuntimeRules, DeviceWritesInterleavedWithDifferencesAreAllInTheRefresh) {
  rt->apply_snapshot(Json{{"comptes", {account("c1", "awa", "gestionnaire")}},
                          {"tables", {{"provisions_stocks", {{{"id", "p1"}, {"n", 0}}}}}}});
  const std::string token = rt->create_session(rt->comptes[0], "Téléphone");
  // An empty `since` always returns the whole answer, so this yields the tag of the present
  // moment.
  auto tag_now = [&] { return body_of(read_data(*rt, token, ""))["etiquette"].get<std::string>(); };
  auto ids_since = [&](const std::string& tag) {
    Json a = body_of(read_data(*rt, token, tag));
    EXPECT_TRUE(a.value("difference", false)) << a.dump();
    std::map<std::string, Json> out;
    // Each named record with its `n`, null when the record carries none.
    for (const Json& r : a["tables"]["provisions_stocks"]) out[r["id"]] = r.value("n", Json());
    return out;
  };
  const std::string t0 = tag_now();
  ASSERT_EQ(write(token, upsert("op-a", "pa")).status, 200);
  const std::string t1 = tag_now();
  // The difference names pa with n = 7, but pa is a device write not yet pulled, so pa stays as
  // the device wrote it (no `n`) while p1 takes n = 1.
  rt->apply_difference({{"tables", {{"provisions_stocks", {{{"id", "p1"}, {"n", 1}}, {{"id", "pa"}, {"n", 7}}}}}}});
  ASSERT_EQ(write(token, upsert("op-b", "pb")).status, 200);
  // From t0 the changes are pa, p1 and pb; from t1 the difference still names pa, so both sets
  // come out the same.
  const std::map<std::string, Json> from_t0 = ids_since(t0), from_t1 = ids_since(t1);
  EXPECT_EQ(from_t0, (std::map<std::string, Json>{{"p1", 1}, {"pa", Json()}, {"pb", Json()}}))
      << "pa stays as the device wrote it until pulled";
  EXPECT_EQ(from_t1, from_t0);
}

TEST_F(WifiRuntimeRules, AccountsPersonalisedOnADeviceAreHeldUntilPulled) {
  Json newcomer = account("c2", "kofi", "operateur");
  newcomer["premier_acces"] = true;
  newcomer["mot_de_passe_hash_hex"] = "bb";
  rt->apply_snapshot(Json{{"comptes", {newcomer}}});
  // The identifiant is sent with a capital and a trailing space and the login is still expected to
  // succeed; the nouveau_* members are the credentials the collaborator sets.
  Json first_login{{"identifiant", "Kofi "}, {"pin_hash_hex", "aa"}, {"mot_de_passe_hash_hex", "bb"},
                   {"nouveau_sel_hex", "11"}, {"nouveau_pin_hash_hex", "22"}, {"nouveau_mdp_hash_hex", "33"}};
  ASSERT_EQ(login(*rt, first_login, "10.0.0.5").status, 200);
  EXPECT_TRUE(rt->accounts_changed);

  // A snapshot made before the principal pulled still carries the old credentials; the PIN hash
  // the device set must stay.
  rt->apply_snapshot(Json{{"comptes", {newcomer}}});  // built before the principal pulled
  EXPECT_EQ(rt->comptes[0]["pin_hash_hex"], "22");
  Json pulled = rt->pull();
  ASSERT_EQ(pulled["mutations"].size(), 1u);
  EXPECT_EQ(pulled["mutations"][0]["type"], "premier_acces");
  EXPECT_EQ(pulled["mutations"][0]["compte_id"], "c2");
  EXPECT_EQ(pulled["mutations"][0]["sel_hex"], "11");
  // The pull also lists the session the first login opened.
  EXPECT_EQ(pulled["sessions"].size(), 1u);

  // Once the principal sends the account inactive, its sessions are marked revoked.
  rt->apply_snapshot(Json{{"comptes", {account("c2", "kofi", "operateur", false)}}});
  EXPECT_EQ(rt->comptes[0]["actif"], false);
  EXPECT_TRUE(rt->sessions[0]["revoquee"]) << "deactivating an account revokes its sessions";
}

TEST_F(WifiRuntimeRules, SessionChecksFailInOrderWithTheirMessages) {
  rt->apply_snapshot(Json{{"comptes", {account("c1", "awa", "gestionnaire"), account("c3", "ines", "lecteur", false)}}});
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // returns the token to present
    const char* message;
  };
  // Each case that calls this appends one session, so sessions[0] to sessions[4] belong to the
  // revoked, 24-hour, idle, no-account and inactive cases in that order.
  auto fresh = [this] { return rt->create_session(rt->comptes[0], "d"); };
  std::vector<Case> cases = {
      {"missing", [] { return std::string(); }, "Jeton de session manquant."},
      {"unknown", [] { return std::string(64, 'a'); }, "Session inconnue ou expirée."},
      {"wrong length", [] { return std::string("abc"); }, "Session inconnue ou expirée."},
      {"revoked", [&] { auto t = fresh(); rt->logout(t); return t; }, "Session révoquée par le Propriétaire."},
      {"24 hours", [&] { auto t = fresh(); rt->sessions.back()["expire_le_ms"] = now - 1; return t; },
       "Session expirée (durée maximale de 24 heures atteinte)."},
      {"idle", [&] { auto t = fresh(); rt->sessions.back()["derniere_activite_ms"] = now - 6 * kMinute; return t; },
       "Session expirée après 5 minutes d'inactivité."},
      {"no account", [&] { auto t = fresh(); rt->sessions.back()["compte_id"] = "c9"; return t; },
       "Compte collaborateur introuvable."},
      {"inactive account", [&] { auto t = fresh(); rt->sessions.back()["compte_id"] = "c3"; return t; },
       "Ce compte a été révoqué par le Propriétaire."},
  };
  for (const auto& c : cases) {
    const std::string token = c.prepare();
    SessionCheck check = rt->check_session(token);
    EXPECT_FALSE(check.ok) << c.name;
    EXPECT_EQ(check.error, c.message) << c.name;
  }
  // Failures by time or by a revoked account revoke the session; a missing account does not.
  const bool revoked_after[] = {true, true, true, false, true};
  // Index 3 is the session pointed at account c9, which does not exist: refused but left
  // unrevoked.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(rt->sessions[i]["revoquee"], revoked_after[i]) << i;

  const std::string token = fresh();
  // 4 minutes idle is within the limit: the check passes and moves the last activity to this
  // moment.
  now += 4 * kMinute;
  SessionCheck ok = rt->check_session(token);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.value["identifiant"], "awa");
  EXPECT_EQ(rt->sessions.back()["derniere_activite_ms"], now);  // the session `fresh` just opened
}

TEST_F(WifiRuntimeRules, StatusListsOnlyVisibleSessionsAndNeverTheToken) {
  rt->apply_snapshot(Json{{"comptes", {account("c1", "awa", "gestionnaire")}}});
  const std::string token = rt->create_session(rt->comptes[0], "Téléphone");
  Json status = rt->status();
  ASSERT_EQ(status["sessions"].size(), 1u);
  // The principal is shown the token's digest under `token`, never the token itself.
  EXPECT_EQ(status["sessions"][0]["token"], token_digest(token));
  // Nothing in this test sets `running`; status reports actif false and an empty url_base.
  EXPECT_EQ(status["actif"], false);
  EXPECT_EQ(status["url_base"], "");

  now += 5 * kMinute;
  EXPECT_EQ(rt->status()["sessions"].size(), 1u);
  now += kMinute;
  // `status` is const and only hides the idle session; it stays in `sessions` unrevoked.
  EXPECT_TRUE(rt->status()["sessions"].empty()) << "idle for 6 minutes, not yet revoked, no longer shown";

  // The principal revokes with what it was shown.
  now -= 6 * kMinute;
  // Revoking with the digest the principal was shown finds the session behind the token.
  rt->revoke(status["sessions"][0]["token"]);
  EXPECT_EQ(rt->check_session(token).error, "Session révoquée par le Propriétaire.");
}

TEST_F(WifiRuntimeRules, StateFileRoundTripKeepsLiveSessionsOnly) {
  rt->apply_snapshot(Json{{"identifiant_paquet", "com.tavrim.domelia"}, {"comptes", {account("c1", "awa", "gestionnaire")}}});
  const std::string kept = rt->create_session(rt->comptes[0], "Téléphone");
  const std::string revoked = rt->create_session(rt->comptes[0], "Tablette");
  // A session revoked before the save must not come back at load.
  rt->logout(revoked);
  ASSERT_EQ(write(kept, upsert("op-1", "p1")).status, 200);
  const std::uint64_t saved_revision = rt->revision;

  const fs::path file = folder / "TAVRIM" / "com.tavrim.domelia" / "wifi_state.json";
  ASSERT_TRUE(fs::exists(file));
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find(kept), std::string::npos) << "no usable token in the file";
  // rfind from position 0 checks the prefix: the file begins with the applied operations and then
  // the revision.
  EXPECT_EQ(text.rfind("{\"applied_op_uuids\":[\"op-1\"],\"revision\":", 0), 0u) << text;

  // A new process: fresh runtime, snapshot, then load.
  rt = make();
  now += kMinute;
  // The snapshot comes before the load because the package identifier it sets is part of the state
  // file's path.
  rt->apply_snapshot(Json{{"identifiant_paquet", "com.tavrim.domelia"}, {"comptes", {account("c1", "awa", "gestionnaire")}}});
  rt->load_state_file();
  EXPECT_EQ(rt->sessions.size(), 1u);
  EXPECT_TRUE(rt->check_session(kept).ok);
  EXPECT_TRUE(rt->is_applied("op-1"));
  EXPECT_EQ(rt->revision, saved_revision);
  // op-1 was loaded as applied, so replaying it is answered as idempotent instead of applied
  // twice.
  EXPECT_EQ(body_of(write(kept, upsert("op-1", "p1")))["idempotent"], true);

  // A day later the saved session has expired and is dropped at load.
  rt = make();
  // The session was opened at kStart and now stands more than kSessionLifetimeMs later, so the
  // load drops it.
  now += kSessionLifetimeMs;
  rt->apply_snapshot(Json{{"identifiant_paquet", "com.tavrim.domelia"}});
  rt->load_state_file();
  EXPECT_TRUE(rt->sessions.empty());
}

TEST_F(WifiRuntimeRules, DamagedStateFileLoadsNothing) {
  const fs::path file = state_file_path(folder, "com.tavrim.domelia");
  // 100000 nested brackets: a file the loader must refuse without loading it.
  const std::string deep = "{\"sessions\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string damaged[] = {"{\"sessions\": [", "[1,2]", "", deep,
                                 "{\"sessions\":\"x\",\"applied_op_uuids\":[3,\"op\"],\"revision\":-4}"};
  for (const std::string& text : damaged) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::trunc) << text;
    rt = make();
    rt->apply_snapshot(Json{{"identifiant_paquet", "com.tavrim.domelia"}});
    rt->load_state_file();
    EXPECT_TRUE(rt->sessions.empty()) << text.substr(0, 40);
    // Revision 2 is the snapshot's; the file's -4 is not taken, and neither is anything from the
    // broken files.
    EXPECT_EQ(rt->revision, 2u) << text.substr(0, 40);
  }
  // The loop ends with the last text, whose applied list mixes 3 and "op": only the text is kept.
  EXPECT_TRUE(rt->is_applied("op")) << "the text elements of a list are kept";
  EXPECT_EQ(rt->applied_op_uuids.size(), 1u);
}

TEST_F(WifiRuntimeRules, ChallengesAreGoodOnceAndForAMinute) {
  const std::string a = rt->new_challenge();
  const std::string b = rt->new_challenge();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(rt->take_challenge(a));
  EXPECT_FALSE(rt->take_challenge(a)) << "used";
  EXPECT_FALSE(rt->take_challenge("")) << "none";
  EXPECT_FALSE(rt->take_challenge(std::string(64, '0'))) << "never drawn";
  // At exactly kChallengeLifetimeMs a challenge is already too old.
  now += kChallengeLifetimeMs;
  EXPECT_FALSE(rt->take_challenge(b)) << "a minute old";
  // A flood of challenges keeps only the latest ones.
  const std::string oldest = rt->new_challenge();
  // After the oldest, kChallengesKept more are drawn, pushing the oldest out of the kept ones.
  for (std::size_t i = 0; i < net::limits::kChallengesKept; ++i) rt->new_challenge();
  EXPECT_FALSE(rt->take_challenge(oldest));
}

TEST_F(WifiRuntimeRules, AppliedOperationListKeepsTheNewestThousand) {
  rt->apply_snapshot(Json{{"comptes", {account("c1", "awa", "proprietaire")}}});
  const std::string token = rt->create_session(rt->comptes[0], "d");
  // Even numbers delete p and odd numbers upsert it; deleting p before it exists is still a 200
  // and counts as an applied operation.
  for (int i = 0; i < 1005; ++i) {
    Json op = i % 2 ? upsert("op-" + std::to_string(i), "p") :
                      Json{{"op_uuid", "op-" + std::to_string(i)}, {"type", "delete"}, {"table", "provisions_stocks"}, {"id", "p"}};
    ASSERT_EQ(write(token, op).status, 200);
  }
  EXPECT_EQ(rt->applied_op_uuids.size(), kAppliedOperationsKept);
  // 1005 operations with 1000 kept: op-0 to op-4 are dropped and op-5 is the oldest remembered.
  EXPECT_FALSE(rt->is_applied("op-4"));
  EXPECT_TRUE(rt->is_applied("op-5"));
}

}  // namespace
}  // namespace domelia::wifi

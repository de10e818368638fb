// A power cut while phones write: the real program, four phones writing without pause, killed with
// SIGKILL mid-stream. Sharing comes back with the program, on its port, with the phones' sessions.
// Every write answered 200 must be in the store after the restart, once; every
// write sent again with its op_uuid after the restart (answered or not before the cut) must end up
// stored, once. The same with the store busy (held by another connection), so that the writes the
// program answered were waiting for a retry when it died.
#include <signal.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/identite/identite.h"
#include "core/security/random.h"
#include "host/wifi/running_host.h"

namespace domelia::wifi {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::RunningHost;
using testing::wifi_request;

const std::string kPin(64, 'a');
const std::string kPassword(64, 'b');
constexpr int kPhones = 4;

// One SQL statement on the program's store, from another connection (as the e2e tests seed accounts).
void run_sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::string phone_name(int phone) { return "tel" + std::to_string(phone); }

void seed_phone_accounts(const fs::path& store_file) {
  for (int phone = 0; phone < kPhones; ++phone) {
    const std::string name = phone_name(phone);
    Json account{{"id", "id-" + name}, {"identifiant", name}, {"nom_complet", name}, {"role", "gestionnaire"},
                 {"sel_hex", std::string(32, '5')}, {"pin_hash_hex", kPin}, {"mot_de_passe_hash_hex", kPassword},
                 {"actif", true}, {"premier_acces", false}, {"cree_le", "2026-01-01T00:00:00.000Z"}};
    run_sql(store_file, "INSERT INTO comptes (id, identifiant, role, actif, donnees) VALUES ('id-" + name + "', '" +
                            name + "', 'gestionnaire', 1, '" + account.dump() + "')");
  }
}

struct Household {
  fs::path folder = fs::temp_directory_path() / ("wifi-coupure-" + security::random_hex(6));
  fs::path store_file = folder / "donnees" / identite::fichier_base();
  std::unique_ptr<RunningHost> host;
  std::uint16_t port = 0;
  std::vector<std::string> tokens;

  ~Household() {
    host.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  void start() {
    host = std::make_unique<RunningHost>(folder);
    ASSERT_TRUE(host->ready());
    ASSERT_TRUE(host->local("lire_structure").value("ok", false));  // the owner's session
  }
  void share_and_log_in() {
    Json shared = host->local("basculer_partage_wifi");
    ASSERT_TRUE(shared.value("ok", false)) << shared;
    port = shared["resultat"]["etat"]["port"];
    tokens.clear();
    for (int phone = 0; phone < kPhones; ++phone) {
      Json body{{"identifiant", phone_name(phone)}, {"pin_hash_hex", kPin}, {"mot_de_passe_hash_hex", kPassword}};
      auto a = wifi_request(port, "POST", "/api/wifi/login", body.dump());
      ASSERT_EQ(a.status, 200) << a.body;
      tokens.push_back(Json::parse(a.body)["token"]);
    }
  }
  testkit::RawAnswer write(int phone, const std::string& n) {
    Json body{{"op_uuid", "op-" + phone_name(phone) + "-" + n}, {"type", "upsert"}, {"table", "menus_repas"},
              {"record", {{"id", "r-" + phone_name(phone) + "-" + n}, {"plat_principal", "Plat " + n}}}};
    return wifi_request(port, "POST", "/api/wifi/mutate", body.dump(), tokens[static_cast<std::size_t>(phone)], 5000);
  }
  // How many records of each id the store holds.
  std::map<std::string, int> stored_ids() {
    std::map<std::string, int> count;
    Json table = host->local("lire_table", {{"table", "menus_repas"}});
    for (const Json& r : table["resultat"]) ++count[r.value("id", "")];
    return count;
  }
};

struct Sent {
  std::mutex mutex;
  std::vector<std::pair<int, std::string>> all;       // phone, n: every write sent
  std::set<std::string> answered;                     // the record ids answered 200
};

TEST(WifiPowerCut, AcknowledgedWritesSurviveAKillAndResentOnesAreStoredOnce) {
  struct Case {
    const char* what;
    bool store_busy;
  };
  for (const Case c : {Case{"store free", false}, Case{"store busy: writes wait for a retry", true}}) {
    SCOPED_TRACE(c.what);
    Household h;
    h.start();
    seed_phone_accounts(h.store_file);
    h.share_and_log_in();
    ASSERT_EQ(h.tokens.size(), static_cast<std::size_t>(kPhones));

    // Another connection holds the store's write lock: the program's pull cycles cannot store.
    sqlite3* holder = nullptr;
    if (c.store_busy) {
      ASSERT_EQ(sqlite3_open(h.store_file.string().c_str(), &holder), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    Sent sent;
    std::atomic<bool> stop{false};
    std::vector<std::thread> phones;
    for (int phone = 0; phone < kPhones; ++phone) {
      phones.emplace_back([&, phone] {
        for (int n = 0; !stop; ++n) {
          {
            std::lock_guard l(sent.mutex);
            sent.all.emplace_back(phone, std::to_string(n));
          }
          auto a = h.write(phone, std::to_string(n));
          if (!a.replied) break;  // the program is gone
          if (a.status == 200) {
            std::lock_guard l(sent.mutex);
            sent.answered.insert("r-" + phone_name(phone) + "-" + std::to_string(n));
          }
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(h.host->pid(), SIGKILL);
    stop = true;
    for (auto& t : phones) t.join();
    if (holder) {
      sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(holder);
    }
    ASSERT_GT(sent.answered.size(), 10u) << "the phones wrote before the cut";

    // After the restart, before anyone unlocks: sharing is back on the same port, and the phones'
    // sessions from before the cut still work.
    h.host = std::make_unique<RunningHost>(h.folder);
    ASSERT_TRUE(h.host->ready());
    testkit::RawAnswer back;
    for (int i = 0; i < 100 && back.status != 200; ++i) {
      back = h.write(0, "apres-reprise");
      if (back.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(back.status, 200) << back.body;
    sent.all.emplace_back(0, "apres-reprise");

    // Every answered write is there, once.
    auto ids = h.stored_ids();
    std::size_t missing = 0;
    for (const std::string& id : sent.answered) {
      if (ids[id] != 1) ++missing;
    }
    EXPECT_EQ(missing, 0u) << "of " << sent.answered.size() << " answered writes";

    // Every write sent again with its op_uuid is answered 200 and stored once, whether or not it was
    // answered before the cut.
    for (const auto& [phone, n] : sent.all) {
      auto a = h.write(phone, n);
      EXPECT_EQ(a.status, 200) << a.body;
    }
    std::map<std::string, int> now;
    for (int i = 0; i < 100; ++i) {
      now = h.stored_ids();
      if (now.size() >= sent.all.size()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::size_t not_once = 0;
    for (const auto& [phone, n] : sent.all) {
      if (now["r-" + phone_name(phone) + "-" + n] != 1) ++not_once;
    }
    EXPECT_EQ(not_once, 0u) << "of " << sent.all.size() << " writes sent again";
    EXPECT_EQ(now.size(), sent.all.size()) << "no record beyond those sent";
  }
}

}  // namespace
}  // namespace domelia::wifi

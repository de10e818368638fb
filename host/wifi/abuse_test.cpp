// The Wi-Fi server under a hostile device: the program's server, in this process, reached over
// loopback. The hostile device sends from 127.0.0.2 and up, the household's phone from 127.0.0.1;
// every flood is bounded in count and in time.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "core/security/token.h"
#include "host/wifi/instants.h"
#include "host/wifi/running_host.h"

namespace domelia::wifi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using testing::LocalWifiHost;

// Every account gets this same PIN hash, so logins that send it succeed and any other 64-digit hex
// fails.
const std::string kPin(64, 'a');

// An active account in the shape the host's snapshot holds it; the full name repeats the
// identifiant.
Json account(const std::string& id, const std::string& identifiant, const std::string& role) {
  return Json{{"id", id},       {"identifiant", identifiant}, {"nom_complet", identifiant}, {"role", role},
              {"actif", true},  {"sel_hex", std::string(32, '5')}, {"pin_hash_hex", kPin}};
}

// VmRSS of a process, in KiB.
long resident_kib(int pid) {
  // Reads the kernel's per-process status file; -1 when no VmRSS line is found.
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // The number follows the label after spaces and ends with " kB"; stol skips the spaces and
    // stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Each test starts a fresh host in its own temporary folder, seeded with the manager "awa", the
// operator "kofi" and one active invitation for kofi.
class WifiAbuse : public ::testing::Test {
 protected:
  fs::path folder = fs::temp_directory_path() / ("wifi-abuse-" + security::random_hex(6));
  std::unique_ptr<LocalWifiHost> host;
  std::uint16_t port = 0;

  void SetUp() override {
    host = std::make_unique<LocalWifiHost>(folder);
    // The invitation expires fifteen minutes after start, well past any test's run.
    const std::uint64_t later = system_now_ms() + 900000;
    Json snapshot{{"comptes", {account("c1", "awa", "gestionnaire"), account("c2", "kofi", "operateur")}},
                  {"invitations", {{{"code", "123456"}, {"statut", "active"}, {"expire_le_ms", later}, {"collaborateur_id", "c2"}}}},
                  {"tables", {{"provisions_stocks", Json::array()}}}};
    Json status = host->start(testing::free_port(), snapshot.dump());
    // A host that did not start stops here, and an ASSERT failing in SetUp skips the test body.
    ASSERT_EQ(status["actif"], true) << status;
    port = status["port"];
  }
  void TearDown() override {
    // The host is stopped before its folder is removed; errors while removing are ignored.
    host.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // Request line and Host as a phone sends them. `extra` must end each header with CRLF, and the
  // caller adds the blank line.
  std::string head(const std::string& method, const std::string& path, const std::string& extra = "") const {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + extra;
  }
  testkit::RawAnswer send(const std::string& request, const std::string& source = "127.0.0.1") const {
    return testkit::http_exchange(port, request, 10000, source);
  }
  testkit::RawAnswer post(const std::string& path, const Json& body, const std::string& token = "",
                          const std::string& source = "127.0.0.1") const {
    std::string text = body.dump();
    std::string extra = "Content-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) + "\r\n";
    if (!token.empty()) extra += "Authorization: Bearer " + token + "\r\n";
    return send(head("POST", path, extra) + "\r\n" + text, source);
  }
  // The server's error message, or empty when the body is not a JSON object.
  std::string erreur(const testkit::RawAnswer& a) const {
    Json body = Json::parse(a.body, nullptr, false);
    return body.is_object() ? body.value("erreur", "") : "";
  }
  // Empty token when the login fails.
  std::string login(const std::string& identifiant) const {
    auto a = post("/api/wifi/login", {{"identifiant", identifiant}, {"pin_hash_hex", kPin}});
    return Json::parse(a.body, nullptr, false).value("token", "");
  }
};

// Hosts accepted: loopback, a private address, localhost in any case, and .local names, each with
// this port. A wrong port, no port or a malformed name gets 403.
TEST_F(WifiAbuse, OnlyTheNamesOfThisServerAndJsonPostsAreServed) {
  const std::string p = std::to_string(port);
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:" + p, 200},       {"192.168.1.23:" + p, 200},   {"localhost:" + p, 200},
      {"LocalHost:" + p, 200},       {"maison.local:" + p, 200},   {"pc-salon.maison.local:" + p, 200},
      {"evil.example:" + p, 403},    {"127.0.0.1:1", 403},         {"127.0.0.1", 403},
      {"", 403},                     {"maison.local.evil.example:" + p, 403},
      {".local:" + p, 403},          {"a..local:" + p, 403},       {"localhost.:" + p, 403},
      {"1.2.3.4.5:" + p, 403},       {"300.1.1.1:" + p, 403},      {"maison_x.local:" + p, 403},
  };
  for (const auto& c : cases) {
    auto a = send("GET /api/wifi/info HTTP/1.1\r\nHost: " + c.host + "\r\n\r\n");
    EXPECT_EQ(a.status, c.status) << c.host;
    if (c.status == 403) {
      EXPECT_EQ(erreur(a), "Accès refusé : origine non autorisée.") << c.host;
    }
  }
  // A cross-site form or text post cannot reach the login, even before its body is read.
  for (const char* type : {"text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x", ""}) {
    std::string body = R"({"identifiant":"awa","pin_hash_hex":"x"})";
    std::string extra = std::string(*type ? "Content-Type: " + std::string(type) + "\r\n" : "") +
                        "Content-Length: " + std::to_string(body.size()) + "\r\n";
    auto a = send(head("POST", "/api/wifi/login", extra) + "\r\n" + body);
    // 415 for each type, though the body would be a well-formed login.
    EXPECT_EQ(a.status, 415) << type;
  }
  // The media type matches regardless of case and parameters. The empty object then reaches the
  // login itself and fails on the missing identifiant.
  auto json = send(head("POST", "/api/wifi/login", "Content-Type: Application/JSON; charset=utf-8\r\nContent-Length: 2\r\n") +
                   "\r\n{}");
  EXPECT_EQ(erreur(json), "Identifiant introuvable sur l'appareil maître.");
}

TEST_F(WifiAbuse, HeadsAreJudgedBeforeBodiesAreRead) {
  // A real session lets the third case pass the token check and reach the body.
  const std::string writer = login("awa");
  ASSERT_FALSE(writer.empty());
  const std::string huge = "Content-Type: application/json\r\nContent-Length: 4194304\r\n";
  // 4 MiB of open brackets, which never becomes valid JSON at any length.
  const std::string poison(4194304, '[');
  struct Case {
    const char* what;
    std::string request;
    int status;
    std::string message;
  } cases[] = {
      // Promised 4 MiB, never sent: refused on the head alone, at once.
      {"write without a session", head("POST", "/api/wifi/mutate", huge) + "\r\n[", 401, "Jeton de session manquant."},
      {"write with an unknown token", head("POST", "/api/wifi/mutate", huge + "Authorization: Bearer abc\r\n") + "\r\n[", 401,
       "Session inconnue ou expirée."},
      // 4 MiB sent: only the endpoint's cap is read, which is not JSON, so the body reads as {}.
      {"write past one record", head("POST", "/api/wifi/mutate", huge + "Authorization: Bearer " + writer + "\r\n") + "\r\n" + poison,
       400, "Paramètres de mutation incomplets (table/op_uuid)."},
      {"login past a few KiB", head("POST", "/api/wifi/login", huge) + "\r\n" + poison, 401,
       "Identifiant introuvable sur l'appareil maître."},
      {"join past a few KiB", head("POST", "/api/wifi/rejoindre", huge) + "\r\n" + poison, 404,
       "Code d'invitation introuvable sur l'appareil maître."},
  };
  for (const auto& c : cases) {
    auto start = Clock::now();
    auto a = send(c.request);
    // An answer within 1.5 s shows the server did not wait for the 4 MiB the head promised.
    EXPECT_LT(Clock::now() - start, 1500ms) << c.what;
    EXPECT_EQ(a.status, c.status) << c.what;
    EXPECT_EQ(erreur(a), c.message) << c.what;
  }
}

// The process measured holds the senders too: their one shared body and their threads.
TEST_F(WifiAbuse, SixtyFourHostileBodiesInParallelLeaveTheProcessSmallAndAlive) {
  // A valid token lets one kind of mutate request pass the session check and into its body.
  const std::string writer = login("awa");
  // 4 MiB of [{},{},...]: the most memory per byte a JSON parser can be made to spend. The four
  // requests are built once, before the baseline, so the growth measured is the server's, not the
  // senders' own copies.
  std::string poison = "[";
  while (poison.size() < 4194300) poison += "{},";
  poison += "{}]";
  std::vector<std::string> requests;
  // Kinds 0 and 2 go to login, and 1 and 3 to mutate; only kind 1 carries the token.
  for (int kind = 0; kind < 4; ++kind) {
    std::string path = kind % 2 ? "/api/wifi/mutate" : "/api/wifi/login";
    std::string extra = "Content-Type: application/json\r\nContent-Length: " + std::to_string(poison.size()) + "\r\n";
    if (kind == 1) extra += "Authorization: Bearer " + writer + "\r\n";
    requests.push_back(head("POST", path, extra) + "\r\n" + poison);
  }
  // Frees the source text so that, before the baseline, only the four requests remain.
  poison.clear();
  poison.shrink_to_fit();
  const long before = resident_kib(getpid());
  ASSERT_GT(before, 0);
  std::atomic<long> peak{before};
  std::atomic<bool> sending{true};
  // Samples resident memory every 20 ms until the senders finish, keeping the largest value seen.
  std::thread watch([&] {
    while (sending) {
      peak = std::max(peak.load(), resident_kib(getpid()));
      std::this_thread::sleep_for(20ms);
    }
  });
  std::vector<std::thread> senders;
  for (int i = 0; i < 64; ++i) {
    senders.emplace_back([&, i] {
      const std::string source = "127.0.0." + std::to_string(2 + i % 8);
      auto socket = platform::Socket::connect_tcp("127.0.0.1", port, source);
      if (!socket) return;
      socket->set_blocking_with_timeouts(3000ms, 3000ms);
      socket->send_all(requests[static_cast<std::size_t>(i % 4)]);
      // Waits up to 3 s per receive for the answer or the close; the socket closes when the thread
      // ends.
      testkit::read_all(*socket, 3000);
    });
  }
  for (auto& t : senders) t.join();
  sending = false;
  watch.join();
  // Sixty-four bodies of 4 MiB add up to 256 MiB. A growth under that, senders' threads included,
  // shows the bodies were not all held whole at once.
  const long growth_mib = (peak.load() - before) / 1024;
  std::printf("[ mesure ] VmRSS %ld KiB before, peak %ld KiB under 64 bodies of 4 MiB (+%ld MiB)\n", before, peak.load(),
              growth_mib);
  EXPECT_LT(growth_mib, 256);
  // The server still answers the phone afterwards.
  EXPECT_EQ(send(head("GET", "/api/wifi/info", "\r\n")).status, 200);
}

TEST_F(WifiAbuse, IdleAndTricklingSocketsOfOneAddressNeverKeepAnotherOut) {
  // Sixty-four connections from one hostile address that never send a byte, kept open for the
  // whole test.
  std::vector<platform::Socket> idle;
  for (int i = 0; i < 64; ++i) {
    if (auto s = platform::Socket::connect_tcp("127.0.0.1", port, "127.0.0.2")) idle.push_back(std::move(*s));
  }
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    // Keeps opening connections that send one byte of a head, then of a body, now and then.
    std::vector<platform::Socket> slow;
    std::string start = head("POST", "/api/wifi/login", "Content-Type: application/json\r\nContent-Length: 8000\r\n\r\n");
    // At most 40 rounds, 100 ms apart. Odd rounds open with a whole head promising 8000 bytes, and
    // even rounds with one byte of request line; every kept socket then gets one more byte.
    for (int round = 0; trickling && round < 40; ++round) {
      if (auto s = platform::Socket::connect_tcp("127.0.0.1", port, "127.0.0.2")) {
        s->send_all(round % 2 ? start : "P");
        slow.push_back(std::move(*s));
      }
      for (auto& s : slow) s.send_all("x");
      std::this_thread::sleep_for(100ms);
    }
  });
  // Lets the trickle get going before the phone's requests are timed.
  std::this_thread::sleep_for(300ms);
  long slowest_ms = 0;
  for (int i = 0; i < 8; ++i) {
    auto start = Clock::now();
    auto a = send(head("GET", "/api/wifi/info", "\r\n"));
    slowest_ms = std::max<long>(slowest_ms, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    EXPECT_EQ(a.status, 200) << "request " << i;
    std::this_thread::sleep_for(400ms);
  }
  trickling = false;
  trickle.join();
  std::printf("[ mesure ] slowest legitimate answer beside 64 idle and 40 trickling sockets: %ld ms\n", slowest_ms);
  // Each must finish within a second, however many connections the hostile address holds.
  EXPECT_LT(slowest_ms, 1000);
}

TEST_F(WifiAbuse, BrakesHoldAcrossAddresses) {
  const Json wrong{{"identifiant", "awa"}, {"pin_hash_hex", std::string(64, 'f')}};
  const Json right{{"identifiant", "awa"}, {"pin_hash_hex", kPin}};
  // Five failures from one address block that address only.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(erreur(post("/api/wifi/login", wrong, "", "127.0.0.2")), "Code PIN incorrect.");
  // The right PIN from that address is refused too, which shows a block and not a wrong
  // credential.
  EXPECT_EQ(erreur(post("/api/wifi/login", right, "", "127.0.0.2")),
            "Trop de tentatives de connexion : réessayez dans 1 minute(s).");
  // Twenty failures from four addresses block the account from every address.
  for (int a = 3; a <= 5; ++a) {
    // Addresses 3 to 5 add fifteen failures to the first five: twenty against the account.
    for (int i = 0; i < 5; ++i) post("/api/wifi/login", wrong, "", "127.0.0." + std::to_string(a));
  }
  // A fresh address that never failed is still refused for awa.
  auto elsewhere = post("/api/wifi/login", right, "", "127.0.0.9");
  EXPECT_EQ(elsewhere.status, 401);
  EXPECT_EQ(erreur(elsewhere), "Trop de tentatives de connexion : réessayez dans 1 minute(s).");
  EXPECT_EQ(post("/api/wifi/login", {{"identifiant", "kofi"}, {"pin_hash_hex", kPin}}, "", "127.0.0.9").status, 200)
      << "another account is not concerned";

}

TEST_F(WifiAbuse, WrongJoinCodesFromEightAddressesDoNotKeepANewPhoneOut) {
  // Each call sends one join code from 127.0.0.<address>.
  auto join = [&](const std::string& code, int address) {
    return post("/api/wifi/rejoindre", {{"code", code}}, "", "127.0.0." + std::to_string(address));
  };
  // Five wrong codes block an address, even for the right code.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(join(std::to_string(100000 + i), 2).status, 404);
  // The right code from the braked address still gets 429, because the brake is checked before the
  // code.
  auto braked = join("123456", 2);
  EXPECT_EQ(braked.status, 429);
  EXPECT_EQ(erreur(braked), "Trop de codes d'invitation essayés : réessayez dans 1 minute(s).");
  // Seven more addresses flood wrong codes until the brake for everyone is on.
  for (int a = 3; a <= 9; ++a) {
    // Seven addresses times four wrong codes make 28 more, each address staying under the five
    // that brake it alone.
    for (int i = 0; i < 4; ++i) join(std::to_string(200000 + 10 * a + i), a);
  }
  EXPECT_EQ(join("123456", 3).status, 429) << "an address that guessed wrong waits for the minute";
  EXPECT_EQ(join("123456", 10).status, 200) << "a ninth address with the right code joins";
  // Fresh addresses cannot rotate their way around the brake: ten more wrong codes, then they wait too.
  for (int a = 11; a < 21; ++a) EXPECT_EQ(join("999999", a).status, 404) << a;
  // The brake for everyone now answers 429 even to an address that never tried before.
  EXPECT_EQ(join("999999", 21).status, 429);
}

TEST_F(WifiAbuse, OnlyFlatRecordsOfHouseholdTablesAreKept) {
  const std::string writer = login("awa");
  auto write = [&](const Json& table, const Json& op, const Json& record) {
    return post("/api/wifi/mutate", {{"op_uuid", op}, {"type", "upsert"}, {"table", table}, {"record", record}}, writer);
  };
  // Builds a record 63 objects deep: 62 nested "x" members under the top object.
  Json nested = {{"id", "n"}};
  Json* inner = &nested;
  // `inner` moves to the object just made, so each round nests one level further.
  for (int i = 0; i < 62; ++i) inner = &((*inner)["x"] = Json::object());
  struct Case {
    const char* what;
    testkit::RawAnswer answer;
    int status;
    std::string message;
  } cases[] = {
      {"a household table", write("provisions_stocks", "9b2d0c7e-4f5a-4d8e-9c41-7b3a2e1f0a11", {{"id", "p1"}, {"qte", 3}}), 200, ""},
      {"a host list", write("comptes", "op-2", {{"id", "c9"}}), 400, "Table refusée : nom de table invalide."},
      {"a prototype name", write("__proto__", "op-3", {{"id", "x"}}), 400, "Table refusée : nom de table invalide."},
      {"a path", write("../x", "op-4", {{"id", "x"}}), 400, "Table refusée : nom de table invalide."},
      {"capitals", write("Provisions", "op-5", {{"id", "x"}}), 400, "Table refusée : nom de table invalide."},
      {"a long name", write(std::string(65, 't'), "op-6", {{"id", "x"}}), 400, "Table refusée : nom de table invalide."},
      {"a huge op_uuid", write("provisions_stocks", std::string(3000, 'a'), {{"id", "x"}}), 400,
       "Identifiant d'opération (op_uuid) invalide."},
      {"an op_uuid with a quote", write("provisions_stocks", "a\"b", {{"id", "x"}}), 400,
       "Identifiant d'opération (op_uuid) invalide."},
      {"a nested record", write("provisions_stocks", "op-7", nested), 400,
       "Enregistrement refusé : le champ « x » n'est pas une valeur simple."},
      {"a list in a record", write("provisions_stocks", "op-8", {{"id", "x"}, {"l", {1, 2}}}), 400,
       "Enregistrement refusé : le champ « l » n'est pas une valeur simple."},
      {"an oversized record", write("provisions_stocks", "op-9", {{"id", "x"}, {"note", std::string(40000, 'n')}}), 400,
       "Enregistrement refusé : il dépasse la taille permise."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.answer.status, c.status) << c.what << " " << c.answer.body;
    if (!c.message.empty()) {
      EXPECT_EQ(erreur(c.answer), c.message) << c.what;
    }
  }
  // Well-formed names the principal never applies: refused, not answered "saved" and dropped.
  int n = 0;
  // Each name is copied into a std::string so it can join the expected message.
  for (const std::string table : {"meta", "parametres", "journal", "invitations_equipe", "tombstones_sync",
                                  "sqlite_master", "nouvelle_table"}) {
    auto a = write(table, "op-m" + std::to_string(++n), {{"id", "x"}});
    EXPECT_EQ(a.status, 400) << table;
    EXPECT_EQ(erreur(a), "Table refusée : « " + table + " » n'est pas une table des modules du foyer.") << table;
  }
  // Only the first, accepted write reached the queue the server hands out.
  Json pulled = host->server.pull();
  ASSERT_EQ(pulled["mutations"].size(), 1u) << pulled;
  EXPECT_EQ(pulled["mutations"][0]["table"], "provisions_stocks");
}

}  // namespace
}  // namespace domelia::wifi

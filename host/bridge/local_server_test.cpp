/*
 * Starts a LocalServer on a system-chosen port and talks to it over real sockets. Its assets are
 * an in-memory table of two zlib-compressed files, and its registry holds four host commands. Each
 * fixture test gets its own server from SetUp. The last test builds one on the embedded assets
 * with the core gate set, to check that the session header reaches the gate and that the lock flag
 * comes back. Together the cases pin down the order of refusals: Host first, then the token, then
 * the method and command name, then the body size, each answered from the head.
 */
#include "host/bridge/local_server.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>

#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/security/credential.h"
#include "core/store/test_store.h"
#include "host/test_support/http_client.h"

using namespace domelia;
using testkit::http_exchange;
using testkit::post_json;

namespace {

// Compressed bytes plus the uncompressed size: the two extents an EmbeddedAsset entry takes beside
// its path.
struct Packed {
  std::vector<unsigned char> bytes;
  std::size_t size;
};
// compress2 writes the real compressed length back through bound, and the resize keeps just that
// much; the uncompressed size is kept beside it for the table entry.
Packed pack(const std::string& text) {
  uLongf bound = compressBound(text.size());
  std::vector<unsigned char> out(bound);
  compress2(out.data(), &bound, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
  out.resize(bound);
  return {out, text.size()};
}

// kScript holds a non-ASCII character, so its two-byte UTF-8 form checks that bytes come back
// unchanged and that Content-Length counts bytes, not characters.
const std::string kIndex = "<!doctype html><title>T</title>";
const std::string kScript = "console.log('é');";

class LocalServerTest : public ::testing::Test {
 protected:
  // The table points into index and script, so both must live as fixture members as long as store
  // does. The four commands are an echo, a document-carrying command (the one allowed a large
  // body), a polite refusal and a throw.
  void SetUp() override {
    index = pack(kIndex);
    script = pack(kScript);
    table[0] = {"index.html", index.bytes.data(), index.bytes.size(), index.size};
    table[1] = {"assets/app.js", script.bytes.data(), script.bytes.size(), script.size};
    store = std::make_unique<assets::AssetStore>(table, 2);
    commands.add("hote", "echo", [](const nlohmann::json& a) { return bridge::CommandResult::success(a); });
    commands.add("hote", "enregistrer_fichier_local",
                 [](const nlohmann::json& a) { return bridge::CommandResult::success(a); });
    commands.add("hote", "refuse", [](const nlohmann::json&) {
      return bridge::CommandResult::failure("Refus poli.");
    });
    commands.add("hote", "explose", [](const nlohmann::json&) -> bridge::CommandResult {
      throw std::runtime_error("boom");
    });
    // Port 0 lets the system choose, so runs do not collide; server->port() gives the port
    // actually bound.
    auto started = bridge::LocalServer::start(*store, commands, token, 0);
    server = std::move(started.value);
  }
  std::string get(const std::string& path, const std::string& method = "GET") {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) + "\r\n\r\n";
  }
  Packed index, script;
  assets::EmbeddedAsset table[2];
  std::unique_ptr<assets::AssetStore> store;
  bridge::CommandRegistry commands;
  // 64 bytes, the length the TokenIsRequired cases vary around (63 and 65).
  std::string token = std::string(64, 'a');
  std::unique_ptr<bridge::LocalServer> server;
};

}  // namespace

TEST_F(LocalServerTest, ServesTheEmbeddedInterfaceWithItsPolicy) {
  auto a = http_exchange(server->port(), get("/"));
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.body, kIndex);
  EXPECT_EQ(a.headers["Content-Type"], "text/html; charset=utf-8");
  EXPECT_EQ(a.headers["Content-Security-Policy"], bridge::kContentSecurityPolicy);
  EXPECT_EQ(a.body.find("tavrim-hote-wifi"), std::string::npos);  // never the Wi-Fi host marker

  auto js = http_exchange(server->port(), get("/assets/app.js"));
  EXPECT_EQ(js.body, kScript);
  EXPECT_EQ(js.headers["Content-Type"], "text/javascript; charset=utf-8");

  auto head = http_exchange(server->port(), get("/assets/app.js", "HEAD"));
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.headers["Content-Length"], std::to_string(kScript.size()));
  EXPECT_TRUE(head.body.empty());

  // Unknown paths and a path with a .. segment both answer 404, and DELETE on an interface file
  // answers 405.
  EXPECT_EQ(http_exchange(server->port(), get("/absent.js")).status, 404);
  EXPECT_EQ(http_exchange(server->port(), get("/assets/../index.html")).status, 404);
  EXPECT_EQ(http_exchange(server->port(), get("/", "DELETE")).status, 405);
}

// Any Host other than the two written for this port is refused with 403 before the token counts: a
// foreign name, the right address with another port, the address with no port, and an empty
// header.
TEST_F(LocalServerTest, ForeignHostIsRefusedEvenWithTheToken) {
  auto port = server->port();
  for (std::string host : {std::string("evil.example:") + std::to_string(port), std::string("127.0.0.1:1"),
                           std::string("127.0.0.1"), std::string("")}) {
    auto a = http_exchange(port, post_json("/api/hote/echo", "{}", port, token, host.empty() ? " " : host));
    EXPECT_EQ(a.status, 403) << host;
  }
  // Interface files go through the same Host check as commands.
  auto page = http_exchange(port, "GET / HTTP/1.1\r\nHost: attacker.example\r\n\r\n");
  EXPECT_EQ(page.status, 403);
  // localhost with the port is the second accepted form.
  auto local = http_exchange(port, post_json("/api/hote/echo", "{}", port, token, "localhost:" + std::to_string(port)));
  EXPECT_EQ(local.status, 200);
}

TEST_F(LocalServerTest, TokenIsRequired) {
  auto port = server->port();
  // Empty, one byte short, the same length with other bytes, and one byte long: each answers 401
  // with a JSON body whose ok is false.
  for (std::string t : {std::string(""), std::string(63, 'a'), std::string(64, 'b'), token + "a"}) {
    auto a = http_exchange(port, post_json("/api/hote/echo", "{}", port, t));
    EXPECT_EQ(a.status, 401) << t;
    EXPECT_EQ(nlohmann::json::parse(a.body)["ok"], false);
  }
}

// The echo case with its keys out of order shows the answer is re-serialized with keys sorted. An
// empty body is taken as an empty object. A failure and a thrown exception both answer 200 with ok
// false, and the exception's text is replaced by a fixed message naming the command. With no core
// set, the local group knows no echo.
TEST_F(LocalServerTest, CommandAnswers) {
  auto port = server->port();
  struct Case {
    std::string path, body;
    int status;
    std::string expected_body;
  } cases[] = {
      {"/api/hote/echo", "{\"b\":1,\"a\":\"x\"}", 200, "{\"ok\":true,\"resultat\":{\"a\":\"x\",\"b\":1}}"},
      {"/api/hote/echo", "", 200, "{\"ok\":true,\"resultat\":{}}"},
      {"/api/hote/refuse", "{}", 200, "{\"erreur\":\"Refus poli.\",\"ok\":false}"},
      {"/api/hote/explose", "{}", 200, "{\"erreur\":\"Erreur interne pendant la commande explose.\",\"ok\":false}"},
      {"/api/hote/inconnue", "{}", 404, "{\"erreur\":\"Commande inconnue : inconnue.\",\"ok\":false}"},
      {"/api/local/echo", "{}", 404, "{\"erreur\":\"Commande inconnue : echo.\",\"ok\":false}"},
      {"/api/hote/echo", "[1,2]", 400, "{\"erreur\":\"Arguments invalides : un objet JSON est attendu.\",\"ok\":false}"},
      {"/api/hote/echo", "{pas du json", 400, "{\"erreur\":\"Arguments invalides : un objet JSON est attendu.\",\"ok\":false}"},
  };
  // One connection for every call, as the window's engine keeps it: a command answered leaves it
  // open, a request refused on its head (before its body is read) closes it.
  testkit::KeptConnection window(port);
  // Counts the connections the kept client has opened. Each 404 is refused on its head and closed,
  // so the next case needs one more.
  int reopened = 1;
  for (auto& c : cases) {
    auto a = window.exchange(post_json(c.path, c.body, port, token));
    EXPECT_EQ(a.status, c.status) << c.path << " " << c.body;
    EXPECT_EQ(a.body, c.expected_body) << c.path << " " << c.body;
    // No cross-origin header is sent with any command answer.
    EXPECT_EQ(a.headers.count("Access-Control-Allow-Origin"), 0u);
    EXPECT_EQ(a.headers["Connection"], c.status == 404 ? "close" : "keep-alive") << c.path;
    EXPECT_EQ(window.opened(), reopened) << c.path;
    if (c.status == 404) ++reopened;
  }
  // A GET to a command path is refused with 405 even with a valid token.
  std::string get_api = "GET /api/hote/echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nX-Domelia-Jeton: " + token + "\r\n\r\n";
  EXPECT_EQ(http_exchange(port, get_api).status, 405);
}

TEST_F(LocalServerTest, DeepNestingIsRefusedAndLargeBodiesGetThrough) {
  auto port = server->port();
  // 30000 nested arrays inside an object: nesting that deep is refused with 400.
  std::string deep = "{\"a\":" + std::string(30000, '[') + std::string(30000, ']') + "}";
  auto refused = testkit::http_exchange(port, testkit::post_json("/api/hote/echo", deep, port, token));
  EXPECT_EQ(refused.status, 400);
  // Five MiB of arguments pass the Wi-Fi server's 4 MiB cap here, for a command that carries a
  // document; any other command is refused past its small cap, without its body being read.
  std::string big = "{\"contenu\":\"" + std::string(5 * 1024 * 1024, 'A') + "\"}";
  auto echoed =
      testkit::http_exchange(port, testkit::post_json("/api/hote/enregistrer_fichier_local", big, port, token), 20000);
  ASSERT_EQ(echoed.status, 200);
  // The echoed string's full length shows the whole body reached the command.
  EXPECT_EQ(nlohmann::json::parse(echoed.body)["resultat"]["contenu"].get<std::string>().size(), 5u * 1024 * 1024);
  // The same body sent to echo is refused with 413.
  auto capped = testkit::http_exchange(port, testkit::post_json("/api/hote/echo", big, port, token), 20000);
  EXPECT_EQ(capped.status, 413);
}

TEST_F(LocalServerTest, RefusalsComeBeforeTheBodyIsRead) {
  auto port = server->port();
  const std::string p = std::to_string(port);
  // 256 MiB promised and never sent: every refusal is answered at once.
  const std::string huge = "Content-Type: application/json\r\nContent-Length: 268435456\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"foreign host", "POST /api/hote/enregistrer_fichier_local HTTP/1.1\r\nHost: evil.example:" + p +
                           "\r\nX-Domelia-Jeton: " + token + "\r\n" + huge + "\r\n{",
       403},
      {"no token", "POST /api/hote/enregistrer_fichier_local HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\n" + huge + "\r\n{",
       401},
      {"unknown command", "POST /api/hote/nulle HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\nX-Domelia-Jeton: " + token +
                              "\r\n" + huge + "\r\n{",
       404},
      {"small command", "POST /api/hote/echo HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\nX-Domelia-Jeton: " + token +
                            "\r\n" + huge + "\r\n{",
       413},
  };
  // Each request sends one byte of its promised body. A server waiting for the rest would hold the
  // exchange until the client's 5000 limit, so an answer within 1500 ms shows each refusal came
  // from the head alone.
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    auto a = http_exchange(port, c.request, 5000);
    EXPECT_EQ(a.status, c.status) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << c.what;
  }
}

// The bridge only carries the session header to the core's gate and the refusal's lock flag back.
TEST(LocalBridge, HandsTheSessionToTheCoreAndSaysWhenItIsLocked) {
  testkit::TempStore t;
  auto gate = commandes::core_gate(*t.store);
  bridge::CommandRegistry commands;
  commands.set_core(gate.get());
  const std::string token(64, 'c');
  auto started = bridge::LocalServer::start(assets::AssetStore::embedded(), commands, token, 0);
  auto& server = started.value;
  const auto port = server->port();
  // Every call goes to /api/local/ with the launch token and the given session header. Refusals
  // still answer 200; the outcome lives in the JSON.
  auto call = [&](const std::string& name, const nlohmann::json& args, const std::string& session) {
    auto a = http_exchange(port, post_json("/api/local/" + name, args.dump(), port, token, "", session));
    EXPECT_EQ(a.status, 200);
    return nlohmann::json::parse(a.body);
  };
  // A locked refusal carries verrouille true beside the message. The PIN refusal below has no such
  // flag.
  const nlohmann::json locked = {{"ok", false}, {"erreur", commandes::kLockedMessage}, {"verrouille", true}};
  // With no session, the core refuses as locked.
  EXPECT_EQ(call("compter_enregistrements", nlohmann::json::object(), ""), locked);

  // Creating the owner opens a session and returns its value.
  auto opened = call("creer_proprietaire", {{"identifiant", "maman"}, {"pin", "123456"}, {"structure", nlohmann::json::object()}}, "");
  ASSERT_EQ(opened["ok"], true) << opened.dump();
  const std::string session = opened["resultat"]["session"];
  // With that session the count runs; a fresh store has no meal menus.
  EXPECT_EQ(call("compter_enregistrements", nlohmann::json::object(), session)["resultat"]["menus_repas"], 0);
  // An unknown session of the right length is also refused as locked.
  EXPECT_EQ(call("compter_enregistrements", nlohmann::json::object(), std::string(64, 'f')), locked);
  // A refusal that is not about the session does not send the interface back to the Lock screen.
  EXPECT_EQ(call("deverrouiller", {{"identifiant", "maman"}, {"pin", "000000"}}, ""),
            (nlohmann::json{{"ok", false}, {"erreur", "Code PIN incorrect. Veuillez réessayer."}}));
  // Stops the listener explicitly before the locals unwind.
  server->stop();
}

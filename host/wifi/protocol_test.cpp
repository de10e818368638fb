// The Wi-Fi protocol as a device sees it: the Wi-Fi server as the program builds it, in this process,
// driven as the core's sharing controller drives it, reached over loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/security/hex.h"
#include "core/security/hmac.h"
#include "core/security/token.h"
#include "host/net/gzip.h"
#include "host/wifi/instants.h"
#include "host/wifi/running_host.h"
#include "host/wifi/runtime.h"
#include "host/wifi/session_token.h"

namespace domelia::wifi {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::LocalWifiHost;
using testing::wifi_request;

// Sixty-four hex characters each, the form the plain login takes. Every seeded account shares
// them, so login_as needs only the identifiant, and the challenge test uses them as HMAC keys.
const std::string kPin(64, 'a');
const std::string kPassword(64, 'b');

Json account(const std::string& id, const std::string& identifiant, const std::string& role) {
  Json a{{"id", id}, {"identifiant", identifiant}, {"nom_complet", "Nom " + identifiant}, {"role", role},
         {"actif", true}, {"sel_hex", std::string(32, '5')}, {"pin_hash_hex", kPin}, {"cree_le", "2026-01-01T00:00:00.000Z"}};
  // The owner account has no password hash, which is why the salt endpoint answers a_mot_de_passe
  // false for it.
  if (role != "proprietaire") a["mot_de_passe_hash_hex"] = kPassword;
  return a;
}

// The household copy each test starts the host with: five accounts of four roles, plus a newcomer
// on first access. There are two invitations for that newcomer, one valid for 15 minutes (900000
// ms) and one expired a second ago. There is also one provisions record at version 5, which the
// conflict tests work against.
Json household_snapshot() {
  Json newcomer = account("c5", "moussa", "operateur");
  newcomer["premier_acces"] = true;
  // Read once, so both invitation expiries are measured from the same instant.
  const std::uint64_t now = system_now_ms();
  return Json{{"app_nom", "TAVRIM Domelia Pro"},
              {"app_version", "1.0.1"},
              {"identifiant_paquet", "com.tavrim.domelia"},
              {"structure", {{"nomOrganisme", "Ménage Diallo"}}},
              {"comptes",
               {account("c0", "Proprietaire", "proprietaire"), account("c1", "awa", "gestionnaire"),
                account("c2", "kofi", "operateur"), account("c3", "ines", "lecteur"), newcomer}},
              {"invitations",
               {{{"code", "123456"}, {"statut", "active"}, {"expire_le_ms", now + 900000}, {"collaborateur_id", "c5"}},
                {{"code", "654321"}, {"statut", "active"}, {"expire_le_ms", now - 1000}, {"identifiant", "moussa"}}}},
              {"tables", {{"provisions_stocks", {{{"id", "p1"}, {"nom", "Riz"}, {"version_enregistrement", 5},
                                           {"cree_le", "2026-01-02T00:00:00.000Z"}}}}}},
              {"tombstones", Json::array()}};
}

// The parsed body for member checks, and the raw answer for headers and exact bytes; a body that
// is not JSON parses to a discarded value instead of throwing.
struct Answer {
  int status = 0;
  Json body;
  testkit::RawAnswer raw;
};

class WifiProtocol : public ::testing::Test {
 protected:
  // A random folder per fixture, so the state files of two tests never meet.
  fs::path folder = fs::temp_directory_path() / ("wifi-protocol-" + security::random_hex(6));
  std::unique_ptr<LocalWifiHost> host;
  std::uint16_t port = 0;

  void SetUp() override { start_program(); }
  void TearDown() override {
    // The host is destroyed before its folder is removed, so the server has ended before its files
    // go.
    host.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  void start_program() {
    host = std::make_unique<LocalWifiHost>(folder);
    // The host is started on a free port; the status reports whether sharing is active and which
    // port it took.
    Json status = host->start(testing::free_port(), household_snapshot().dump());
    ASSERT_EQ(status["actif"], true) << status;
    port = status["port"];
  }

  Answer call(const std::string& method, const std::string& target, const std::string& body = "",
              const std::string& token = "") {
    Answer a;
    a.raw = wifi_request(port, method, target, body, token);
    a.status = a.raw.status;
    a.body = Json::parse(a.raw.body, nullptr, false);
    return a;
  }
  Answer post(const std::string& path, const Json& body, const std::string& token = "") {
    return call("POST", path, body.dump(), token);
  }
  std::string login_as(const std::string& identifiant) {
    Json body{{"identifiant", identifiant}, {"pin_hash_hex", kPin}, {"mot_de_passe_hash_hex", kPassword}};
    Answer a = post("/api/wifi/login", body);
    EXPECT_EQ(a.status, 200) << a.raw.body;
    return a.body.value("token", "");
  }
  // The extra members are merged into the body, so base_version and force ride along, and a test
  // can override any member.
  Answer upsert(const std::string& token, const std::string& op, Json record, Json extra = Json::object()) {
    Json body{{"op_uuid", op}, {"type", "upsert"}, {"table", "provisions_stocks"}, {"record", std::move(record)}};
    body.update(extra);
    return post("/api/wifi/mutate", body, token);
  }
  Answer remove(const std::string& token, const std::string& op, const std::string& table, const std::string& id) {
    // A delete carries the record id at top level and no record.
    return post("/api/wifi/mutate", {{"op_uuid", op}, {"type", "delete"}, {"table", table}, {"id", id}}, token);
  }
};

TEST_F(WifiProtocol, StaticFilesCarryTheHostMarkerAndNothingElse) {
  // The marker immediately followed by "</head>" proves it was inserted just before the tag.
  const std::string marker = "<meta name=\"tavrim-wifi-host\" content=\"1\" /></head>";
  // The root, an extension-less route, the join page with a query and a path below it: each must
  // get the marked page.
  for (const char* target : {"/", "/module", "/rejoindre-equipe?invite=123456", "/rejoindre-equipe/x"}) {
    Answer a = call("GET", target);
    EXPECT_EQ(a.status, 200) << target;
    EXPECT_EQ(a.raw.headers["Content-Type"], "text/html; charset=utf-8") << target;
    EXPECT_NE(a.raw.body.find(marker), std::string::npos) << target;
  }
  Answer page = call("GET", "/");
  // Exactly four headers: anything more would be a header the page must not carry.
  EXPECT_EQ(page.raw.headers.size(), 4u) << "Content-Type, Content-Length, Cache-Control, Connection only";
  EXPECT_EQ(page.raw.headers["Cache-Control"], "no-store");

  Answer head = call("HEAD", "/");
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.raw.body.empty());
  // HEAD sends no body but announces the GET body's length.
  EXPECT_EQ(head.raw.headers["Content-Length"], std::to_string(page.raw.body.size()));

  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* body;
  };
  // The text ".." is refused, the encoded form is not decoded and so names nothing, an unknown
  // file is 404, OPTIONS is 204, and the other methods are 405; each of these answers is
  // text/plain.
  const Case cases[] = {
      {"GET", "/assets/../index.html", 404, "Not Found"},
      {"GET", "/assets/%2e%2e/index.html", 404, "Not Found"},
      {"GET", "/nulle-part.js", 404, "Not Found"},
      {"OPTIONS", "/api/wifi/mutate", 204, ""},
      {"PUT", "/api/wifi/snapshot", 405, "Method Not Allowed"},
      {"DELETE", "/", 405, "Method Not Allowed"},
  };
  for (const auto& c : cases) {
    Answer a = call(c.method, c.target);
    EXPECT_EQ(a.status, c.status) << c.method << " " << c.target;
    EXPECT_EQ(a.raw.body, c.body) << c.method << " " << c.target;
    EXPECT_EQ(a.raw.headers["Content-Type"], "text/plain") << c.method << " " << c.target;
  }
  // A known API path with a method that does not fit gets the interface page.
  EXPECT_NE(call("GET", "/api/wifi/login").raw.body.find(marker), std::string::npos);
}

TEST_F(WifiProtocol, InformationAndSaltAreCompactWithSortedKeys) {
  Answer info = call("GET", "/api/wifi/info");
  EXPECT_EQ(info.raw.headers["Content-Type"], "application/json; charset=utf-8");
  // The exact bytes pin down compact output with keys in sorted order.
  EXPECT_EQ(info.raw.body,
            "{\"app_nom\":\"TAVRIM Domelia Pro\",\"app_version\":\"1.0.1\",\"mode_principal\":true,\"revision\":2,"
            "\"structure_nom\":\"Ménage Diallo\"}");
  // Other members are ignored, and "+AWA%20" decodes to " AWA ", which still finds the account:
  // spaces and letter case do not count in the identifiant.
  Answer salt = call("GET", "/api/wifi/salt?x=1&identifiant=+AWA%20");
  EXPECT_EQ(salt.raw.body, "{\"a_mot_de_passe\":true,\"ok\":true,\"premier_acces\":false,\"sel_hex\":\"" +
                               std::string(32, '5') + "\"}");
  EXPECT_EQ(call("GET", "/api/wifi/salt?identifiant=proprietaire").body["a_mot_de_passe"], false);
  Answer unknown = call("GET", "/api/wifi/salt?identifiant=personne");
  EXPECT_EQ(unknown.status, 404);
  // Errors come as {"erreur": ..., "ok": false}, keys sorted.
  EXPECT_EQ(unknown.raw.body, "{\"erreur\":\"Identifiant collaborateur introuvable sur l'appareil maître.\",\"ok\":false}");
}

TEST_F(WifiProtocol, JoinAndFirstAccessLogin) {
  // The expired code gets 400 with its own message, while an unknown code gets 404.
  Answer expired = post("/api/wifi/rejoindre", {{"code", "654321"}});
  EXPECT_EQ(expired.status, 400);
  EXPECT_EQ(expired.body["erreur"], "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  EXPECT_EQ(post("/api/wifi/rejoindre", {{"code", "000000"}}).status, 404);

  // Spaces around the code are ignored.
  Answer joined = post("/api/wifi/rejoindre", {{"code", " 123456 "}, {"device_label", "Téléphone"}});
  ASSERT_EQ(joined.status, 200) << joined.raw.body;
  EXPECT_EQ(joined.body["identifiant"], "moussa");
  EXPECT_EQ(joined.body["premier_acces"], true);

  Json first{{"identifiant", "moussa"}, {"pin_hash_hex", kPin}, {"mot_de_passe_hash_hex", kPassword}, {"code_invite", "123456"}};
  // Carrying the invitation code is not enough on first access: the new salt and hashes are
  // required.
  Answer refused = post("/api/wifi/login", first);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body["erreur"],
            "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau "
            "PIN à 6 chiffres.");
  // A 100-character device label, which the principal later receives cut to 80.
  first.update({{"nouveau_sel_hex", "11"}, {"nouveau_pin_hash_hex", "22"}, {"nouveau_mdp_hash_hex", "33"},
                {"device_label", std::string(100, 'x')}});
  Answer ok = post("/api/wifi/login", first);
  ASSERT_EQ(ok.status, 200) << ok.raw.body;
  EXPECT_EQ(ok.body["token"].get<std::string>().size(), 64u);
  EXPECT_FALSE(ok.body["compte"].contains("pin_hash_hex"));
  EXPECT_FALSE(ok.body["compte"].contains("sel_hex"));
  EXPECT_EQ(ok.body["structure"]["nomOrganisme"], "Ménage Diallo");

  // What the principal must store reaches it as queued entries, in the order it happened.
  Json pulled = host->server.pull();
  std::vector<std::string> states;
  Json first_access;
  for (const Json& m : pulled["mutations"]) {
    if (m["type"] == "invitation") states.push_back(m["code"].get<std::string>() + " " + m["statut"].get<std::string>());
    if (m["type"] == "premier_acces") first_access = m;
  }
  EXPECT_EQ(states, (std::vector<std::string>{"654321 expiree", "123456 reservee", "123456 consommee"}));
  EXPECT_EQ(first_access["compte_id"], "c5");
  EXPECT_EQ(first_access["pin_hash_hex"], "22");
  ASSERT_EQ(pulled["sessions"].size(), 1u);
  EXPECT_EQ(pulled["sessions"][0]["device_label"], std::string(80, 'x'));
  // The session the principal receives carries some other value in its token member, never the
  // device's token.
  EXPECT_NE(pulled["sessions"][0]["token"], ok.body["token"]) << "the principal sees a handle, not the token";

  // The old PIN no longer opens the account; logout needs no token.
  EXPECT_EQ(post("/api/wifi/login", {{"identifiant", "moussa"}, {"pin_hash_hex", kPin}}).body["erreur"], "Code PIN incorrect.");
  Answer out = call("POST", "/api/wifi/logout");
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.raw.body, "{\"ok\":true}");
}

TEST_F(WifiProtocol, WritesFollowVersionsRightsAndIdempotence) {
  const std::string awa = login_as("awa");
  const std::string kofi = login_as("kofi");
  const std::string ines = login_as("ines");

  // op-1 creates p2; its revision is what the replay below must echo.
  Answer first = upsert(awa, "op-1", {{"id", "p2"}, {"nom", "Huile"}});
  ASSERT_EQ(first.status, 200) << first.raw.body;
  const auto revision = first.body["revision"].get<std::uint64_t>();
  // The same op_uuid with other content is answered as already applied, with the first revision,
  // and changes nothing.
  Answer again = upsert(awa, "op-1", {{"id", "p2"}, {"nom", "Autre"}});
  EXPECT_EQ(again.raw.body, "{\"idempotent\":true,\"ok\":true,\"revision\":" + std::to_string(revision) + "}");

  // The stored version is 5 and the device edited from 3, so it gets 409 and the current record to
  // decide with.
  Answer conflict = upsert(awa, "op-2", {{"id", "p1"}, {"nom", "Riz parfumé"}}, {{"base_version", 3}});
  EXPECT_EQ(conflict.status, 409);
  EXPECT_EQ(conflict.body["conflit"], true);
  EXPECT_EQ(conflict.body["erreur"], "Conflit de version : cette fiche a été modifiée ailleurs.");
  EXPECT_EQ(conflict.body["current"]["version_enregistrement"], 5);
  // "Keep mine" sends the version it was shown: forcing from an older base would let any old
  // operation, replayed once its id has left the remembered window, overwrite a later edit.
  Answer stale_force = upsert(awa, "op-3a", {{"id", "p1"}, {"nom", "Riz parfumé"}}, {{"base_version", 3}, {"force", true}});
  EXPECT_EQ(stale_force.status, 409);
  // Forcing from the current version 5 stores version 6, keeps the stored cree_le and fills
  // est_formation with false.
  Answer forced = upsert(awa, "op-3", {{"id", "p1"}, {"nom", "Riz parfumé"}}, {{"base_version", 5}, {"force", true}});
  EXPECT_EQ(forced.body["record"]["version_enregistrement"], 6);
  EXPECT_EQ(forced.body["record"]["cree_le"], "2026-01-02T00:00:00.000Z");
  EXPECT_EQ(forced.body["record"]["est_formation"], false);
  // A base ahead of the stored version still stores base + 1: 7 gives 8.
  Answer ahead = upsert(awa, "op-4", {{"id", "p1"}}, {{"base_version", 7}});
  EXPECT_EQ(ahead.body["record"]["version_enregistrement"], 8);

  Answer other_table = post("/api/wifi/mutate", {{"op_uuid", "op-5"}, {"type", "upsert"}, {"table", "menus_repas"},
                                                 {"record", {{"id", "n1"}}}}, awa);
  EXPECT_EQ(other_table.status, 200);
  // Deleting an id that does not exist is still accepted and still moves the revision by exactly
  // one.
  Answer unknown_id = remove(awa, "op-6", "provisions_stocks", "inconnu");
  EXPECT_EQ(unknown_id.status, 200);
  EXPECT_EQ(unknown_id.body["revision"], other_table.body["revision"].get<std::uint64_t>() + 1);
  // p2 is deleted, then recreated by the operator, which must clear its deletion marker.
  EXPECT_EQ(remove(awa, "op-7", "provisions_stocks", "p2").status, 200);
  EXPECT_EQ(upsert(kofi, "op-8", {{"id", "p2"}, {"nom", "Huile"}}).status, 200) << "an operator may write";

  struct Refusal {
    const char* who;
    Answer answer;
    int status;
    const char* message;
  };
  // Each of these requests is sent while the array is built, in this order, before the snapshot
  // below. The reader's replay of op-1 is refused 403, not answered as idempotent. A table of the
  // wrong type, a body that is not JSON and a missing op_uuid share one message; a record id that
  // is not text counts as missing.
  const Refusal refusals[] = {
      {"reader replays a known operation", upsert(ines, "op-1", {{"id", "p2"}}), 403,
       "Rôle Lecteur : accès strictement en lecture seule."},
      {"operator deletes", remove(kofi, "op-9", "provisions_stocks", "p1"), 403,
       "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
      {"no op_uuid", upsert(awa, "", {{"id", "p3"}}), 400, "Paramètres de mutation incomplets (table/op_uuid)."},
      {"table of the wrong type", post("/api/wifi/mutate", {{"op_uuid", "x1"}, {"type", "upsert"}, {"table", 5}}, awa), 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {"record not an object", upsert(awa, "x2", "texte"), 400, "Enregistrement manquant."},
      {"record without id", upsert(awa, "x3", {{"id", 12}}), 400, "Identifiant d'enregistrement manquant."},
      {"delete without id", remove(awa, "x4", "provisions_stocks", ""), 400, "Identifiant à supprimer manquant."},
      {"unknown type", post("/api/wifi/mutate", {{"op_uuid", "x5"}, {"type", "fusion"}, {"table", "menus_repas"}}, awa), 400,
       "Type de mutation inconnu."},
      {"invalid JSON body", call("POST", "/api/wifi/mutate", "{pas du json", awa), 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {"token of the wrong length", upsert("abc", "x6", {{"id", "p3"}}), 401, "Session inconnue ou expirée."},
      {"no token", call("GET", "/api/wifi/snapshot"), 401, "Jeton de session manquant."},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(r.answer.status, r.status) << r.who;
    EXPECT_EQ(r.answer.body["erreur"], r.message) << r.who;
  }

  // The reader may read: one menu row and a single deletion marker. That marker is the unknown
  // id's, since the recreation of p2 removed its own.
  Answer data = call("GET", "/api/wifi/snapshot", "", ines);
  ASSERT_EQ(data.status, 200);
  EXPECT_EQ(data.body["tables"]["menus_repas"].size(), 1u);
  EXPECT_EQ(data.body["compte"]["identifiant"], "ines");
  EXPECT_FALSE(data.body["compte"].contains("pin_hash_hex"));
  for (const auto& t : data.body["tombstones"]) EXPECT_NE(t["id"], "p2") << "the upsert after the delete removed it";
  EXPECT_EQ(data.body["tombstones"].size(), 1u);

  // Every accepted write reaches the principal once, in order.
  Json pulled = host->server.pull();
  std::vector<std::string> ops;
  for (const auto& m : pulled["mutations"]) ops.push_back(m["op_uuid"]);
  EXPECT_EQ(ops, (std::vector<std::string>{"op-1", "op-3", "op-4", "op-5", "op-6", "op-7", "op-8"}));
  // pull empties the queue, so a second pull has no mutations.
  EXPECT_TRUE(host->server.pull()["mutations"].empty());
}

TEST_F(WifiProtocol, RefreshTagComesFromTheQueryAndAnythingElseGetsTheWholeAnswer) {
  const std::string awa = login_as("awa");
  // An empty depuis asks for the whole answer with a tag.
  Answer first = call("GET", "/api/wifi/snapshot?depuis=", "", awa);
  ASSERT_EQ(first.status, 200) << first.raw.body;
  const std::string tag = first.body["etiquette"];
  const auto revision = first.body["revision"].get<std::uint64_t>();
  // Sending the tag back unchanged gets the short "inchange" answer with the same revision.
  EXPECT_EQ(call("GET", "/api/wifi/snapshot?depuis=" + tag, "", awa).raw.body,
            "{\"etiquette\":\"" + tag + "\",\"inchange\":true,\"ok\":true,\"revision\":" + std::to_string(revision) + "}");

  // Every byte of the tag is percent-encoded; the decoded query member must equal the tag.
  std::string encoded;
  for (unsigned char c : tag) {
    static const char* digits = "0123456789ABCDEF";
    encoded += {'%', digits[c >> 4], digits[c & 15]};
  }
  enum Expect { unchanged, whole_with_tag, whole_without_tag };
  struct Case {
    std::string query;
    Expect expect;
  };
  // Only the first depuis counts; a bare "depuis", a "+" (decoded to a space), a stray "%",
  // invalid escapes and a huge value all give the whole answer with a tag. A differently cased
  // name or an encoded "=" leaves depuis absent, and then the answer has no tag.
  const Case cases[] = {
      {"depuis=" + encoded, unchanged},
      {"x=1&depuis=" + tag + "&depuis=autre", unchanged},  // the first member counts
      {"depuis=autre&depuis=" + tag, whole_with_tag},
      {"depuis", whole_with_tag},
      {"depuis=" + tag + "+", whole_with_tag},
      {"depuis=" + tag + "%", whole_with_tag},
      {"depuis=%00%ff%zz%e9%", whole_with_tag},
      {"depuis=" + std::string(20000, '9'), whole_with_tag},
      {"Depuis=" + tag, whole_without_tag},
      {"depuis%3D" + tag, whole_without_tag},
  };
  for (const auto& c : cases) {
    Answer a = call("GET", "/api/wifi/snapshot?" + c.query, "", awa);
    const std::string shown = c.query.substr(0, 60);
    ASSERT_EQ(a.status, 200) << shown;
    EXPECT_EQ(a.body.contains("inchange"), c.expect == unchanged) << shown;
    EXPECT_EQ(a.body.contains("tables"), c.expect != unchanged) << shown;
    EXPECT_EQ(a.body.value("etiquette", ""), c.expect == whole_without_tag ? "" : tag) << shown;
  }
  // Without a token, the session error comes first, whatever the tag.
  EXPECT_EQ(call("GET", "/api/wifi/snapshot?depuis=" + tag).body["erreur"], "Jeton de session manquant.");
}

TEST(AcceptEncoding, GzipOnlyWhenListedWithoutAZeroWeight) {
  // gzip, x-gzip or "*" count when listed without a zero weight; matching ignores case and spaces.
  // "gzipped" is another coding, and "*;q=0" refuses everything.
  const std::pair<const char*, bool> cases[] = {
      {"gzip", true},         {"gzip, deflate, br", true}, {"br;q=1.0, GZIP ; q=0.5", true}, {"*", true},
      {"x-gzip", true},       {"", false},                 {"identity", false},               {"gzip;q=0", false},
      {"gzip; q=0.000", false}, {"deflate, br", false},    {"gzipped", false},                {"br, *;q=0", false},
  };
  for (const auto& [header, gzip] : cases) EXPECT_EQ(net::accepts_gzip(header), gzip) << header;
}

// A phone that accepts gzip gets the whole answer compressed: the same bytes once decoded, for each
// account's module list, and again after a write; a phone that does not say so gets it plain.
TEST_F(WifiProtocol, TheWholeAnswerGoesCompressedToAPhoneThatAcceptsGzip) {
  Json snapshot = household_snapshot();
  // The operator account restricted to one module, which keeps provisions out of what it sees.
  snapshot["comptes"][2]["modules"] = {"module2"};  // kofi: menus only
  // Three hundred rows per table make the whole answer large enough to shrink at least fivefold
  // when compressed.
  for (int i = 0; i < 300; ++i) {
    snapshot["tables"]["provisions_stocks"].push_back({{"id", "p-" + std::to_string(i)}, {"nom", "Riz parfumé"}, {"quantite", i}});
    snapshot["tables"]["menus_repas"].push_back({{"id", "m-" + std::to_string(i)}, {"plat_principal", "Saka-saka"}});
  }
  ASSERT_TRUE(host->update(snapshot.dump()));
  // A raw request, so Accept-Encoding can be sent or left out entirely.
  auto get = [&](const std::string& token, const std::string& target, const std::string& accept) {
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nAuthorization: Bearer " + token + "\r\n";
    if (!accept.empty()) request += "Accept-Encoding: " + accept + "\r\n";
    return testkit::http_exchange(port, request + "\r\n");
  };
  const std::string awa = login_as("awa"), kofi = login_as("kofi"), ines = login_as("ines");
  auto same_once_decoded = [&](const std::string& token, const std::string& target, const std::string& why) {
    testkit::RawAnswer plain = get(token, target, "");
    testkit::RawAnswer zipped = get(token, target, "gzip, deflate, br");
    ASSERT_EQ(plain.status, 200) << why;
    EXPECT_EQ(plain.headers.count("Content-Encoding"), 0u) << why;
    EXPECT_EQ(zipped.headers["Content-Encoding"], "gzip") << why;
    EXPECT_EQ(zipped.headers["Vary"], "Accept-Encoding") << why;
    std::string decoded;
    ASSERT_TRUE(net::gunzip(zipped.body, decoded)) << why;
    EXPECT_EQ(decoded, plain.body) << why;
    // The compressed body is under a fifth of the plain one.
    EXPECT_LT(zipped.body.size() * 5, plain.body.size()) << why;
  };
  for (int round = 0; round < 2; ++round) {  // the second round takes the shared compressed part
    same_once_decoded(awa, "/api/wifi/snapshot", "awa");
    same_once_decoded(ines, "/api/wifi/snapshot?depuis=", "ines, the same modules");
    // An unknown tag also gets the whole answer, compressed the same way.
    same_once_decoded(kofi, "/api/wifi/snapshot?depuis=ancienne", "kofi, menus only");
  }
  ASSERT_EQ(upsert(awa, "op-z", {{"id", "p-neuf"}, {"nom", "Manioc"}}).status, 200);
  // Phones loading at once after the change wait for the one compressing, and all get it.
  std::vector<std::string> bodies(6);
  std::vector<std::thread> phones;
  // Six loads of the same account at once, right after a write; each must decode to the plain
  // answer taken afterwards.
  for (auto& body : bodies) phones.emplace_back([&] { body = get(ines, "/api/wifi/snapshot", "gzip").body; });
  for (auto& t : phones) t.join();
  const std::string expected = get(ines, "/api/wifi/snapshot", "").body;
  for (const auto& body : bodies) {
    std::string decoded;
    EXPECT_TRUE(net::gunzip(body, decoded) && decoded == expected);
  }
  same_once_decoded(ines, "/api/wifi/snapshot", "after a write");
  EXPECT_NE(get(ines, "/api/wifi/snapshot", "").body.find("p-neuf"), std::string::npos);
  // A difference long enough to gain goes compressed too, a short one plain.
  const std::string tag = Json::parse(get(ines, "/api/wifi/snapshot?depuis=", "").body)["etiquette"];
  ASSERT_EQ(upsert(awa, "op-y", {{"id", "p-seul"}, {"nom", "Mil"}}).status, 200);
  // One written row is a short difference, sent plain even though gzip is accepted.
  EXPECT_EQ(get(ines, "/api/wifi/snapshot?depuis=" + tag, "gzip").headers.count("Content-Encoding"), 0u);
  Json rows = Json::array();
  for (int i = 0; i < 40; ++i) rows.push_back({{"id", "p-" + std::to_string(i)}, {"nom", "Riz de la saison"}, {"quantite", i}});
  // Forty more changed rows make the difference long: with the earlier write, 41 rows in all.
  host->server.update_difference({{"tables", {{"provisions_stocks", rows}}}});
  testkit::RawAnswer difference = get(ines, "/api/wifi/snapshot?depuis=" + tag, "gzip");
  EXPECT_EQ(difference.headers["Content-Encoding"], "gzip");
  std::string decoded;
  ASSERT_TRUE(net::gunzip(difference.body, decoded));
  EXPECT_EQ(decoded, get(ines, "/api/wifi/snapshot?depuis=" + tag, "").body);
  EXPECT_EQ(Json::parse(decoded)["tables"]["provisions_stocks"].size(), 41u);

  std::string kofi_sees;
  ASSERT_TRUE(net::gunzip(get(kofi, "/api/wifi/snapshot", "gzip").body, kofi_sees));
  // The restricted account's compressed answer holds menus and no provisions.
  EXPECT_EQ(kofi_sees.find("Riz parfum"), std::string::npos);
  EXPECT_NE(kofi_sees.find("Saka-saka"), std::string::npos);
}

// Over the wire: a refresh after one write carries that record only, under the new tag.
TEST_F(WifiProtocol, ARefreshAfterOneWriteCarriesThatWriteOnly) {
  const std::string awa = login_as("awa"), kofi = login_as("kofi");
  // The operator's tag, taken before the other account writes.
  const std::string tag = call("GET", "/api/wifi/snapshot?depuis=", "", kofi).body["etiquette"];
  ASSERT_EQ(upsert(awa, "op-1", {{"id", "p2"}, {"nom", "Mil"}}).status, 200);
  Answer a = call("GET", "/api/wifi/snapshot?depuis=" + tag, "", kofi);
  ASSERT_EQ(a.status, 200) << a.raw.body;
  EXPECT_EQ(a.body["difference"], true);
  EXPECT_EQ(a.body["tables"].size(), 1u);
  ASSERT_EQ(a.body["tables"]["provisions_stocks"].size(), 1u);
  EXPECT_EQ(a.body["tables"]["provisions_stocks"][0]["nom"], "Mil");
  EXPECT_EQ(a.body["compte"]["identifiant"], "kofi");
  // The difference carries the account but not the household profile, which did not change.
  EXPECT_EQ(a.raw.body.find("Ménage Diallo"), std::string::npos) << "the profile did not change";
  // The tag of the difference is current, so asking again with it is unchanged.
  EXPECT_EQ(call("GET", "/api/wifi/snapshot?depuis=" + a.body["etiquette"].get<std::string>(), "", kofi).body["inchange"], true);
}

TEST_F(WifiProtocol, SessionsSurviveRestartsAndIdleOnesExpire) {
  const std::string awa = login_as("awa");
  // A session saved six minutes after its last activity, as after a night's pause of the program.
  const std::string sleeper = security::new_token();
  const std::uint64_t now = system_now_ms();
  // The state file the host keeps sessions in, read and rewritten while no server runs.
  const fs::path file = folder / "TAVRIM" / "com.tavrim.domelia" / "wifi_state.json";
  host.reset();  // the server ends; nothing is written at exit
  {
    std::ifstream in(file);
    Json state = Json::parse(in);
    // Last activity six minutes ago (360000 ms), one minute past the five-minute idle limit,
    // though the session itself would not expire for an hour.
    state["sessions"].push_back({{"token", token_digest(sleeper)}, {"compte_id", "c2"}, {"identifiant", "kofi"},
                                 {"cree_le_ms", now - 3600000}, {"derniere_activite_ms", now - 360000},
                                 {"expire_le_ms", now + 3600000}, {"revoquee", false}});
    std::ofstream(file, std::ios::trunc) << state.dump();
  }
  start_program();
  // A session from before the restart still opens the data.
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", "", awa).status, 200) << "the device goes on without a new login";
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", "", sleeper).body["erreur"], "Session expirée après 5 minutes d'inactivité.");
  // The first refusal says expired and the second says revoked: the expired session is not
  // answered as expired again.
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", "", sleeper).body["erreur"], "Session révoquée par le Propriétaire.");

  // Stop then start at once: the old loop ends first, the session stays.
  host->server.stop();
  // A restart on the same port, with a snapshot that is not JSON, still comes up active, and the
  // session survives it.
  Json restarted = host->start(port, "pas du json");
  ASSERT_EQ(restarted["actif"], true) << restarted;
  port = restarted["port"];
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", "", awa).status, 200);

  Json status = host->server.status();
  ASSERT_EQ(status["sessions"].size(), 1u);
  // The session is revoked by the token value that status lists, not by the device's token.
  host->server.revoke(status["sessions"][0]["token"].get<std::string>());
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", "", awa).body["erreur"], "Session révoquée par le Propriétaire.");
  std::ifstream in(file);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved.find(awa), std::string::npos) << "the state file holds no usable token";
}

TEST_F(WifiProtocol, RepeatedWrongPinsAreThrottled) {
  // Five wrong PINs, given with a capitalised identifiant.
  Json wrong{{"identifiant", "Proprietaire"}, {"pin_hash_hex", std::string(64, 'f')}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(post("/api/wifi/login", wrong).body["erreur"], "Code PIN incorrect.") << i;
  // The lower-case identifiant is blocked too, so the count does not depend on letter case.
  Json right{{"identifiant", "proprietaire"}, {"pin_hash_hex", kPin}};
  Answer blocked = post("/api/wifi/login", right);
  EXPECT_EQ(blocked.status, 401);
  EXPECT_EQ(blocked.body["erreur"], "Trop de tentatives de connexion : réessayez dans 1 minute(s).");
  EXPECT_EQ(login_as("awa").size(), 64u) << "another identifiant is not held back";

  // A success resets the count: four more failures do not block.
  Json awa_wrong{{"identifiant", "awa"}, {"pin_hash_hex", kPin}, {"mot_de_passe_hash_hex", "x"}};
  // Four wrong passwords, a success, then four more: the success resets the count, so a fifth
  // failure never builds up.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(post("/api/wifi/login", awa_wrong).body["erreur"], "Mot de passe incorrect.");
  login_as("awa");
  for (int i = 0; i < 4; ++i) post("/api/wifi/login", awa_wrong);
  EXPECT_EQ(login_as("awa").size(), 64u);
}

TEST_F(WifiProtocol, BadInputChangesNothingAndTheServerKeepsServing) {
  // A truncated body reads as {}, so there is no identifiant to find.
  Answer invalid = call("POST", "/api/wifi/login", "{\"identifiant\":");
  EXPECT_EQ(invalid.status, 401);
  EXPECT_EQ(invalid.body["erreur"], "Identifiant introuvable sur l'appareil maître.");

  // Nesting deep enough to exhaust a thread's stack when copied: read as {} like any bad body.
  std::string deep = "{\"a\":" + std::string(30000, '[') + std::string(30000, ']') + "}";
  EXPECT_EQ(call("POST", "/api/wifi/login", deep).status, 401);
  EXPECT_EQ(call("POST", "/api/wifi/mutate", deep).status, 401);
  EXPECT_EQ(call("GET", "/api/wifi/info").status, 200);

  // A body larger than the cap is cut to it: read as {} and refused.
  std::string huge = "{\"identifiant\":\"awa\",\"x\":\"" + std::string(4300000, 'x') + "\"}";
  EXPECT_EQ(call("POST", "/api/wifi/rejoindre", huge).status, 404);

  auto snapshot_error = host->server.update_snapshot(std::string("{pas du json"));
  ASSERT_FALSE(snapshot_error.ok);
  EXPECT_EQ(snapshot_error.error.rfind("Snapshot JSON invalide : ", 0), 0u) << snapshot_error.error;

  // A snapshot whose structure is not an object is accepted and moves the revision to 3, while
  // info keeps the earlier household name.
  auto updated = host->server.update_snapshot(std::string("{\"structure\":5}"));
  ASSERT_TRUE(updated.ok) << updated.error;
  EXPECT_EQ(updated.value, (Json{{"ok", true}, {"revision", 3}}));
  EXPECT_EQ(call("GET", "/api/wifi/info").body["structure_nom"], "Ménage Diallo") << "a member of the wrong type is ignored";
}

// The challenge login: the host's challenge is good once; a login body seen on the Wi-Fi and sent
// again gets nothing, right or wrong; the owner can refuse the plain login.
TEST_F(WifiProtocol, ChallengeLoginProvesTheHashesAndCannotBeReplayed) {
  // A hash in hex becomes the raw bytes of an HMAC key.
  auto key_of = [](const std::string& hash) { return *security::from_hex(hash); };
  auto challenge = [&] {
    Answer a = post("/api/wifi/defi", Json::object());
    EXPECT_EQ(a.status, 200) << a.raw.body;
    EXPECT_EQ(a.body["expire_dans_ms"], 60000);
    return a.body.value("defi", "");
  };
  // Each proof is HMAC-SHA256 of the challenge, keyed by the hash bytes; the hashes themselves
  // never travel.
  auto body_for = [&](const std::string& defi, const std::string& pin_hash) {
    return Json{{"identifiant", "awa"}, {"defi", defi},
                {"pin_preuve_hex", security::hmac_sha256_hex(key_of(pin_hash), defi)},
                {"mot_de_passe_preuve_hex", security::hmac_sha256_hex(key_of(kPassword), defi)}};
  };
  const std::string first = challenge();
  EXPECT_EQ(first.size(), 64u);
  EXPECT_NE(challenge(), first) << "every challenge is new";

  const Json body = body_for(first, kPin);
  Answer in = post("/api/wifi/login", body);
  ASSERT_EQ(in.status, 200) << in.raw.body;
  EXPECT_FALSE(in.body.value("token", "").empty());
  // Logging out does not make the body usable again: the replay fails because its challenge was
  // used.
  EXPECT_EQ(post("/api/wifi/logout", Json::object(), in.body["token"]).status, 200);
  Answer replayed = post("/api/wifi/login", body);
  EXPECT_EQ(replayed.status, 401);
  EXPECT_EQ(replayed.body["erreur"], "Défi de connexion inconnu, déjà utilisé ou expiré : reprenez la connexion.");
  EXPECT_FALSE(replayed.body.contains("token"));

  // A wrong proof is a wrong PIN, and uses the challenge up too.
  const std::string second = challenge();
  // A wrong proof fails as a wrong PIN and consumes the challenge, so the right proof on the same
  // challenge then gets 401.
  Answer wrong = post("/api/wifi/login", body_for(second, std::string(64, 'c')));
  EXPECT_EQ(wrong.body["erreur"], "Code PIN incorrect.");
  EXPECT_EQ(post("/api/wifi/login", body_for(second, kPin)).status, 401);
  // The hash itself in place of the proof is no proof.
  Json plain_in_challenge = body_for(challenge(), kPin);
  // The hash itself sent as the proof fails like a wrong PIN.
  plain_in_challenge["pin_preuve_hex"] = kPin;
  EXPECT_EQ(post("/api/wifi/login", plain_in_challenge).body["erreur"], "Code PIN incorrect.");

  // The plain login stays until the owner turns it off; the challenge login goes on.
  EXPECT_FALSE(login_as("kofi").empty());
  Json snapshot = household_snapshot();
  // With connexion_renforcee set, a plain login is refused 403 while a challenge login still
  // succeeds.
  snapshot["connexion_renforcee"] = true;
  ASSERT_TRUE(host->update(snapshot.dump()));
  Answer plain = post("/api/wifi/login", {{"identifiant", "kofi"}, {"pin_hash_hex", kPin}, {"mot_de_passe_hash_hex", kPassword}});
  EXPECT_EQ(plain.status, 403);
  EXPECT_EQ(plain.body["erreur"],
            "Connexion renforcée exigée par le Propriétaire : rechargez la page de l'application et reconnectez-vous.");
  EXPECT_EQ(post("/api/wifi/login", body_for(challenge(), kPin)).status, 200);
}

// A device session opened before a revocation stays dead when the account is given back, even if the
// host never saw the account revoked (sharing was off meanwhile).
TEST_F(WifiProtocol, ARevokedAccountsSessionsEndForGood) {
  const std::string token = login_as("awa");
  ASSERT_EQ(call("GET", "/api/wifi/snapshot", "", token).status, 200);
  Json snapshot = household_snapshot();
  // The session was opened before this revocation count appeared: the first request says the
  // account was revoked, later ones that the session is.
  snapshot["comptes"][1]["revocations"] = 1;  // revoked then re-activated on the principal
  ASSERT_TRUE(host->update(snapshot.dump()));
  Answer refused = call("GET", "/api/wifi/snapshot", "", token);
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.body["erreur"], "Ce compte a été révoqué par le Propriétaire.");
  EXPECT_EQ(call("GET", "/api/wifi/snapshot", "", token).body["erreur"], "Session révoquée par le Propriétaire.")
      << "and it stays revoked";
  Answer again = call("GET", "/api/wifi/snapshot", "", login_as("awa"));
  EXPECT_EQ(again.status, 200) << "a new login opens a new session";
}

// The host remembers the last thousand operation ids: an operation older than that, sent again, is
// judged by its base version, so it can no longer overwrite what was written after it.
TEST_F(WifiProtocol, AReplayOlderThanTheOperationWindowConflictsInsteadOfOverwriting) {
  const std::string awa = login_as("awa");
  // Three writes give p9 versions 1, 2 and 3, each edit naming the version it started from.
  Json creation{{"op_uuid", "op-ancienne"}, {"type", "upsert"}, {"table", "provisions_stocks"},
                {"record", {{"id", "p9"}, {"nom", "Mil"}}}};
  ASSERT_EQ(post("/api/wifi/mutate", creation, awa).status, 200);
  Json edit{{"op_uuid", "op-modif"}, {"type", "upsert"}, {"table", "provisions_stocks"},
            {"record", {{"id", "p9"}, {"nom", "Mil blanc"}}}, {"base_version", 1}};
  ASSERT_EQ(post("/api/wifi/mutate", edit, awa).status, 200);
  Json latest{{"op_uuid", "op-derniere"}, {"type", "upsert"}, {"table", "provisions_stocks"},
              {"record", {{"id", "p9"}, {"nom", "Mil rouge"}}}, {"base_version", 2}};
  ASSERT_EQ(post("/api/wifi/mutate", latest, awa).status, 200);
  // kAppliedOperationsKept + 1 further operations push the three op_uuids out of the remembered
  // window.
  for (std::size_t i = 0; i <= kAppliedOperationsKept; ++i) {
    Answer a = upsert(awa, "op-" + std::to_string(i), {{"id", "q" + std::to_string(i)}});
    ASSERT_EQ(a.status, 200) << i << " " << a.raw.body;
  }
  Json forced = edit;
  forced["force"] = true;
  // Without the window, each old body is judged by its base version against the stored 3: the
  // creation, the edit and the forced edit all get 409 with the latest record.
  for (const Json& old : {creation, edit, forced}) {
    Answer replay = post("/api/wifi/mutate", old, awa);
    EXPECT_EQ(replay.status, 409) << old.dump();
    EXPECT_EQ(replay.body["current"]["nom"], "Mil rouge");
    EXPECT_EQ(replay.body["current"]["version_enregistrement"], 3);
  }
  // The operation that wrote the stored version, sent again, is known by the record itself: applied.
  Answer same = post("/api/wifi/mutate", latest, awa);
  EXPECT_EQ(same.status, 200);
  EXPECT_EQ(same.body["idempotent"], true);
  // Versions past 2^53 - 1 are refused, never wrapped.
  Answer huge = upsert(awa, "op-grande", {{"id", "p9"}}, {{"base_version", 9007199254740992ull}});
  EXPECT_EQ(huge.status, 400);
}

}  // namespace
}  // namespace domelia::wifi

namespace domelia::wifi {
namespace {

// Per-module access: a device gets only its account's modules (tables, deletion markers, and with
// them anything counted or summed from them) and may write to those only; a change the principal
// publishes holds at the next request.
TEST_F(WifiProtocol, ADeviceSeesAndWritesOnlyTheModulesOpenToItsAccount) {
  Json snapshot = household_snapshot();
  // The operator account gets three modules; the test shows these open provisions, menus and
  // tasks, not staff or budget.
  snapshot["comptes"][2]["modules"] = {"module1", "module2", "module3"};  // kofi, an operator
  snapshot["tables"] = {
      {"provisions_stocks", {{{"id", "p1"}, {"designation", "Riz"}, {"version_enregistrement", 1}}}},
      {"menus_repas", {{{"id", "m1"}, {"plat_principal", "Saka-saka"}, {"version_enregistrement", 1}}}},
      {"taches_menage", Json::array()},
      {"personnel_maison", {{{"id", "s1"}, {"nom_complet", "Mado SALAIRE-PRIVE"}, {"version_enregistrement", 1}}}},
      {"budget_foyer", {{{"id", "b1"}, {"libelle", "REVENU-PRIVE"}, {"montant", 2500000}, {"version_enregistrement", 1}}}}};
  // Deletion markers are filtered by table like rows, so the budget one must not show.
  snapshot["tombstones"] = {{{"table", "budget_foyer"}, {"id", "facture-effacee"}, {"deleted_at", "x"}},
                            {{"table", "menus_repas"}, {"id", "m0"}, {"deleted_at", "x"}}};
  ASSERT_TRUE(host->update(snapshot.dump()));

  const std::string kofi = login_as("kofi");
  Answer seen = call("GET", "/api/wifi/snapshot?depuis=", "", kofi);
  ASSERT_EQ(seen.status, 200) << seen.raw.body;
  std::vector<std::string> tables;
  for (const auto& [table, rows] : seen.body["tables"].items()) tables.push_back(table);
  EXPECT_EQ(tables, (std::vector<std::string>{"menus_repas", "provisions_stocks", "taches_menage"}));
  ASSERT_EQ(seen.body["tombstones"].size(), 1u);
  EXPECT_EQ(seen.body["tombstones"][0]["id"], "m0");
  // None of the closed tables' names, values or deleted ids may appear anywhere in the raw answer.
  for (const char* secret : {"SALAIRE-PRIVE", "REVENU-PRIVE", "2500000", "personnel_maison", "budget_foyer", "facture-effacee"})
    EXPECT_EQ(seen.raw.body.find(secret), std::string::npos) << secret;
  EXPECT_EQ(seen.body["compte"]["modules"], (Json{"module1", "module2", "module3"}));
  // Every other account still gets the whole copy.
  EXPECT_NE(call("GET", "/api/wifi/snapshot", "", login_as("awa")).raw.body.find("REVENU-PRIVE"), std::string::npos);

  const std::string refusal = "Accès refusé : le module « Budget mensuel et factures maison » n'est pas ouvert à votre compte.";
  // A write to a closed module is refused with the module's label; a delete there is refused first
  // for the operator's role.
  Answer write = post("/api/wifi/mutate", {{"op_uuid", "op-b"}, {"type", "upsert"}, {"table", "budget_foyer"},
                                           {"record", {{"id", "b2"}, {"libelle", "Loyer"}}}}, kofi);
  EXPECT_EQ(write.status, 403);
  EXPECT_EQ(write.body["erreur"], refusal);
  EXPECT_EQ(remove(kofi, "op-d", "budget_foyer", "b1").status, 403) << "the role's refusal: an operator deletes nothing";
  Answer menu = post("/api/wifi/mutate", {{"op_uuid", "op-m"}, {"type", "upsert"}, {"table", "menus_repas"},
                                          {"record", {{"id", "m2"}, {"plat_principal", "Ndolé"}}}}, kofi);
  EXPECT_EQ(menu.status, 200) << menu.raw.body;
  // The refused write never reaches the principal's queue.
  for (const Json& m : host->server.pull()["mutations"]) EXPECT_NE(m.value("table", ""), "budget_foyer");

  // The owner takes Menus away: the same session is refused at once, and its next refresh changes.
  const std::string tag = seen.body["etiquette"];
  // Taking module2 away shows at once: the same session's next write is refused, and a refresh
  // from the old tag carries no menus and no menu marker.
  snapshot["comptes"][2]["modules"] = {"module1", "module3"};
  ASSERT_TRUE(host->update(snapshot.dump()));
  Answer again = post("/api/wifi/mutate", {{"op_uuid", "op-m2"}, {"type", "upsert"}, {"table", "menus_repas"},
                                           {"record", {{"id", "m3"}, {"plat_principal", "Poulet DG"}}}}, kofi);
  EXPECT_EQ(again.status, 403);
  EXPECT_EQ(again.body["erreur"], "Accès refusé : le module « Menus, repas et cuisine » n'est pas ouvert à votre compte.");
  Answer refreshed = call("GET", "/api/wifi/snapshot?depuis=" + tag, "", kofi);
  EXPECT_FALSE(refreshed.body.contains("inchange"));
  EXPECT_FALSE(refreshed.body["tables"].contains("menus_repas"));
  EXPECT_TRUE(refreshed.body["tombstones"].empty());
}

}  // namespace
}  // namespace domelia::wifi

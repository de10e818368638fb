// libFuzzer target: any bytes a LAN client may send, through the request parser, the check of the
// head (Host, content type, session, body cap) and the Wi-Fi router, against a host holding a small
// household. Built and run by bench/fuzz_requete.sh.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/assets/asset_store.h"
#include "host/net/http.h"
#include "host/wifi/protocol.h"

namespace domelia::assets {
// No interface in this build: the router answers its "index.html introuvable" page.
extern const EmbeddedAsset kEmbeddedAssets[] = {{"", nullptr, 0, 0}};
extern const std::size_t kEmbeddedAssetCount = 0;
}  // namespace domelia::assets

namespace {
// A live session of awa: a bearer token "x" in the input stands for it, so that writes get past
// the head check and reach the mutation rules.
std::string session_token;

domelia::wifi::WifiRuntime& household() {
  static domelia::wifi::WifiRuntime runtime(std::nullopt, [] { return std::uint64_t{1767225600000}; });
  static bool ready = [] {
    runtime.apply_snapshot(nlohmann::json::parse(R"({"comptes":[{"id":"c1","identifiant":"awa","role":"gestionnaire",
      "actif":true,"pin_hash_hex":"aa","premier_acces":true}],"invitations":[{"code":"123456","statut":"active"}],
      "tables":{"provisions":[{"id":"p1","version_enregistrement":2}]}})"));
    auto hold = runtime.lock();
    session_token = runtime.create_session(runtime.comptes[0], "fuzz");
    return true;
  }();
  (void)ready;
  return runtime;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos || end > domelia::net::kHeaderLimit) return 0;
  auto request = domelia::net::parse_head(bytes.substr(0, end));
  if (!request) return 0;
  auto& runtime = household();
  if (request->token == "x") request->token = session_token;
  // As the listener does: the head first, the body only when the head allows it, within its cap.
  domelia::net::HeadVerdict verdict = domelia::wifi::check_head(runtime, *request);
  if (verdict.refusal) {
    (void)domelia::net::serialize(*verdict.refusal);
    return 0;
  }
  if (request->content_length > verdict.body_cap) return 0;  // answered 413 unread
  std::string_view body = bytes.substr(end + 4);
  request->body = std::string(body.substr(0, request->content_length));
  static const domelia::assets::AssetStore none(nullptr, 0);
  auto response = domelia::wifi::route(runtime, none, *request);
  (void)domelia::net::serialize(response);
  // Keeps the fuzzed host small: the relay's copy would otherwise grow with every accepted write.
  auto hold = runtime.lock();
  if (runtime.mutations.size() > 100) runtime.pull();
  return 0;
}

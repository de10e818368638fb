/*
 * Answers each HTTP request to the Wi-Fi host, in two stages. check_head runs on the request head
 * before any body byte is read: it checks the Host against the runtime's port, requires a JSON
 * content type on POSTs with a body, checks the session for writes, and sets the body cap. route
 * then dispatches by exact method and path to the endpoint functions, passing bodies through
 * parse_body so each endpoint gets an object. Any other GET or HEAD falls through to serve_static,
 * which serves index.html with the host marker for interface routes, or an embedded file by name.
 */
#include "host/wifi/protocol.h"

#include "core/json/bornes.h"
#include "host/net/gzip.h"

namespace domelia::wifi {

namespace {
// A body that is not a JSON object reads as {} and gets the refusal its missing members give.
Json parse_body(const std::string& body) {
  // Whatever parse yields that is not an object (an array, a number, or the result of an
  // unreadable text) becomes {}, so endpoints only look up members and answer as if those members
  // were absent.
  auto parsed = json_bounds::parse(body);
  return parsed.is_object() ? std::move(parsed) : Json::object();
}

// Bare text answers for the cases with no JSON to give: 204 for OPTIONS, 404 and 405; the tests
// compare these bodies byte for byte.
net::Response plain(int status, std::string body) {
  net::Response r;
  r.status = status;
  r.content_type = "text/plain";
  r.body = std::move(body);
  return r;
}
}  // namespace

const char* const kNotKept = "Écriture non enregistrée sur l'appareil maître (stockage indisponible) : réessayez.";

net::Response api_error(int status, const std::string& message) {
  return net::error_response(status, message);
}

net::HeadVerdict check_head(WifiRuntime& runtime, const net::Request& request) {
  namespace limits = net::limits;
  // The port is copied under the runtime lock and the lock is dropped at once, so the Host check
  // and the content-type check run without holding it.
  std::uint16_t port;
  {
    auto hold = runtime.lock();
    port = runtime.port;
  }
  if (!net::lan_host_allowed(request.header("host"), port)) {
    return net::HeadVerdict::refuse(api_error(403, "Accès refusé : origine non autorisée."));
  }
  const std::string& m = request.method;
  const std::string& p = request.path;
  // GET, HEAD, OPTIONS and any other method get a body cap of 0, so no body they carry is read.
  if (m != "POST") return net::HeadVerdict::accept(0);  // no other method carries a body here
  // A form or a text/plain post of another site cannot say JSON without asking first.
  if (request.content_length > 0 && !net::declares_json(request.header("content-type"))) {
    return net::HeadVerdict::refuse(api_error(415, "Type de contenu refusé : application/json attendu."));
  }
  // Only the write endpoint checks its session here, so a write without a live session is refused
  // 401 before its larger body is read; login and join get the smaller access cap.
  if (p == "/api/wifi/mutate") {
    auto hold = runtime.lock();
    SessionCheck check = runtime.check_session(request.token);
    if (!check.ok) return net::HeadVerdict::refuse(api_error(401, check.error));
    return net::HeadVerdict::accept(limits::kMutationBodyCap);
  }
  return net::HeadVerdict::accept(limits::kAccessBodyCap);
}

net::Response route(WifiRuntime& runtime, const assets::AssetStore& assets, const net::Request& request) {
  const std::string& m = request.method;
  const std::string& p = request.path;
  // OPTIONS answers 204 with an empty body, whatever the path.
  if (m == "OPTIONS") return plain(204, "");
  // API paths match method and path exactly; a known path with another method, such as GET
  // /api/wifi/login, reaches serve_static below and gets the interface page.
  if (m == "GET" && p == "/api/wifi/info") return host_information(runtime);
  if (m == "GET" && p == "/api/wifi/salt") return account_salt(runtime, request.query);
  if (m == "POST" && p == "/api/wifi/rejoindre") {
    return join_with_invitation(runtime, parse_body(request.body), request.peer_address);
  }
  if (m == "POST" && p == "/api/wifi/defi") return login_challenge(runtime);
  if (m == "POST" && p == "/api/wifi/login") return login(runtime, parse_body(request.body), request.peer_address);
  if (m == "POST" && p == "/api/wifi/logout") return logout(runtime, request.token);
  if (m == "GET" && p == "/api/wifi/snapshot") {
    return read_data(runtime, request.token, net::query_member(request.query, "depuis"),
                     net::accepts_gzip(request.header("accept-encoding")));
  }
  if (m == "POST" && p == "/api/wifi/mutate") return write_operation(runtime, request.token, parse_body(request.body));
  // Methods outside GET, HEAD, OPTIONS and the listed POSTs (PUT, DELETE and others) end at 405.
  if (m == "GET" || m == "HEAD") return serve_static(assets, request);
  return plain(405, "Method Not Allowed");
}

std::string mark_interface_page(std::string_view page) {
  static const std::string head_end = "</head>";
  const std::string marked_end = std::string(kHostMetaTag) + head_end;
  // With no "</head>", the marker goes at the very front. Otherwise each match is copied with the
  // marker before it: "<head></head>x" becomes "<head>" + marker + "</head>x".
  if (page.find(head_end) == std::string_view::npos) return std::string(kHostMetaTag) + std::string(page);
  std::string out;
  out.reserve(page.size() + 64);
  std::size_t from = 0;
  for (std::size_t at; (at = page.find(head_end, from)) != std::string_view::npos; from = at + head_end.size()) {
    out.append(page.substr(from, at - from));
    out.append(marked_end);
  }
  out.append(page.substr(from));
  return out;
}

namespace {
bool is_interface_path(const std::string& path) {
  // "/rejoindre-equipe" matches exactly or as a prefix with "/", so a query or a sub-path keeps
  // the page; any other path whose last segment has no dot counts as an interface route
  // ("/module"), and "/nulle-part.js" as a file.
  if (path == "/" || path == "/rejoindre-equipe" || path.rfind("/rejoindre-equipe/", 0) == 0) return true;
  std::size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  return last.find('.') == std::string::npos;
}
}  // namespace

net::Response serve_static(const assets::AssetStore& assets, const net::Request& request) {
  net::Response r;
  if (is_interface_path(request.path)) {
    auto page = assets.find("index.html");
    if (!page) {
      r = plain(404, "index.html introuvable");
    } else {
      r.status = 200;
      r.content_type = "text/html; charset=utf-8";
      r.body = mark_interface_page(net::sanitize_utf8(*page->content));
    }
  } else {
    std::string name = request.path;
    // All leading slashes are stripped, so "//assets/a.js" looks up "assets/a.js" and "/" alone
    // would give an empty name.
    name.erase(0, name.find_first_not_of('/') == std::string::npos ? name.size() : name.find_first_not_of('/'));
    // Files come from the embedded interface only; ".." never names one.
    auto file = name.find("..") == std::string::npos ? assets.find(name) : std::nullopt;
    if (!file) {
      r = plain(404, "Not Found");
    } else {
      r.status = 200;
      r.content_type = file->mime;
      r.body = *file->content;
    }
  }
  // HEAD builds the same body as GET and only drops it when sending, so its Content-Length matches
  // GET's.
  r.omit_body = request.method == "HEAD";
  return r;
}

}  // namespace domelia::wifi

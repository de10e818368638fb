/*
 * Serves the window's page and the local bridge over HTTP on 127.0.0.1. LocalRouter::examine holds
 * the shared rules: the Host header, the launch token, the method and the command name. Both
 * check_head, which picks the body limit from the request head, and route, which handles the whole
 * request, go through it. route either serves a packaged asset or parses the body and runs the
 * named command, answering with a JSON envelope; LocalServer::start opens the listener with both
 * router calls, and stop ends listening and waits a bounded time for accepted requests.
 */
#include "host/bridge/local_server.h"

#include <chrono>
#include <thread>

#include "core/security/token.h"
#include "core/json/bornes.h"

namespace domelia::bridge {

// Sent with every asset: content comes from the page's own origin, data and blob, and network
// requests may go only to the same origin or to the loopback names on any port.
const char* const kContentSecurityPolicy =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; "
    "img-src 'self' data: blob:; "
    "font-src 'self' data:; "
    "connect-src 'self' http://127.0.0.1:* http://localhost:*";

namespace {
net::Response bridge_error(int status, const std::string& message) { return net::error_response(status, message); }
}  // namespace

std::variant<net::Response, LocalRouter::Command> LocalRouter::examine(const net::Request& request) const {
  // Only our own origin: a page of another site that resolves its name to 127.0.0.1 is refused.
  auto host = request.headers.find("host");
  // Checked before the path, so assets are refused as well; the two accepted values are held in
  // hosts_.
  if (host == request.headers.end() || (host->second != hosts_[0] && host->second != hosts_[1])) {
    return bridge_error(403, "Accès refusé : origine non autorisée.");
  }
  const std::string& path = request.path;
  // A path outside /api/ yields a Command with an empty group, which check_head and route read as
  // an asset request.
  if (path.rfind("/api/", 0) != 0) return Command{};
  // The token comparison runs in constant time; an empty router token refuses every call, even one
  // sending an empty header.
  if (!security::constant_time_equal(request.header("x-domelia-jeton"), token_) || token_.empty()) {
    return bridge_error(401, "Jeton de lancement absent ou invalide.");
  }
  if (request.method != "POST") return bridge_error(405, "Méthode non autorisée : utilisez POST.");
  Command command;
  // The prefix lengths, 10 for /api/hote/ and 11 for /api/local/, cut off the name: /api/local/x
  // gives group local and name x. Any other /api/ path leaves the group empty and reaches the 404
  // below with the whole path.
  if (path.rfind("/api/hote/", 0) == 0) {
    command = {"hote", path.substr(10)};
  } else if (path.rfind("/api/local/", 0) == 0) {
    command = {"local", path.substr(11)};
  }
  if (command.group.empty() || command.name.empty() || !commands_.has(command.group, command.name)) {
    return bridge_error(404, commandes::unknown_command(command.name.empty() ? path : command.name));
  }
  return command;
}

net::HeadVerdict LocalRouter::check_head(const net::Request& request) const {
  auto examined = examine(request);
  if (auto* refusal = std::get_if<net::Response>(&examined)) return net::HeadVerdict::refuse(std::move(*refusal));
  const Command& command = std::get<Command>(examined);
  // Assets carry no body, so their limit is zero.
  if (command.group.empty()) return net::HeadVerdict::accept(0);
  const std::string full = command.group + "/" + command.name;
  // Commands listed by group/name in kDocumentCommands get the large limit; every other command
  // gets the smaller cap.
  for (std::string_view document : net::limits::kDocumentCommands) {
    if (document == full) return net::HeadVerdict::accept(net::limits::kLocalBodyLimit);
  }
  return net::HeadVerdict::accept(net::limits::kLocalCommandBodyCap);
}

net::Response LocalRouter::route(const net::Request& request) const {
  // The same checks run again on the full request, so route refuses on its own whatever check_head
  // decided.
  auto examined = examine(request);
  if (auto* refusal = std::get_if<net::Response>(&examined)) return std::move(*refusal);
  const Command& command = std::get<Command>(examined);
  if (command.group.empty()) return serve_asset(request);
  nlohmann::json args = nlohmann::json::object();
  // An empty body means no arguments: the command receives an empty object.
  if (!request.body.empty()) {
    args = json_bounds::parse(request.body);
    // A discarded parse or any value that is not an object, such as an array, gets 400.
    if (args.is_discarded() || !args.is_object()) {
      return bridge_error(400, "Arguments invalides : un objet JSON est attendu.");
    }
  }
  CommandResult result = commands_.run(command.group, command.name, args, request.header("x-domelia-session"));
  nlohmann::json answer = nlohmann::json::object();
  answer["ok"] = result.ok;
  if (!result.ok) {
    answer["erreur"] = std::move(result.error);
    if (result.verrouille) answer["verrouille"] = true;  // the interface goes back to the Lock screen
  } else {
    answer["resultat"] = std::move(result.value);  // a whole table's records, for some commands: not copied
  }
  // Command outcomes, failures included, always travel as HTTP 200; only the envelope's ok field
  // tells them apart.
  return net::json_response(200, answer);
}

net::Response LocalRouter::serve_asset(const net::Request& request) const {
  if (request.method != "GET" && request.method != "HEAD") {
    return net::text_response(405, "Méthode non autorisée.");
  }
  std::string path = request.path;
  // The root path serves index.html; the key drops the leading slash before the asset lookup.
  if (path == "/" || path.empty()) path = "/index.html";
  std::string key = path.substr(1);
  // Any .. in the key answers 404 without a lookup.
  auto found = key.find("..") == std::string::npos ? assets_.find(key) : std::nullopt;
  if (!found) return net::text_response(404, "Fichier introuvable.");
  net::Response r;
  r.status = 200;
  r.content_type = found->mime;
  r.body = *found->content;
  r.extra_headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
  // HEAD keeps the status and headers of a GET but drops the body.
  r.omit_body = request.method == "HEAD";
  return r;
}

Result<std::unique_ptr<LocalServer>> LocalServer::start(const assets::AssetStore& assets,
                                                        const CommandRegistry& commands, std::string token,
                                                        std::uint16_t port) {
  net::ListenOptions options;
  options.address = "127.0.0.1";
  options.requested_port = port;
  options.tries = 0;  // the system's choice, or exactly the port asked for
  options.system_fallback = false;
  options.bind_error_prefix = "Impossible d'ouvrir le port local : ";
  // Whole documents and the household's snapshot travel through here; only the window's page,
  // holding the launch token, can send them.
  options.body_limit = kLocalBodyLimit;
  options.min_body_rate = net::limits::kMinLocalBodyBytesPerSecond;
  options.max_per_address = net::limits::kMaxLocalConnectionsPerAddress;
  options.cut_long_bodies = false;  // a document cut short must not be saved: 413
  options.keep_alive_idle = net::limits::kLocalKeepAliveIdle;
  auto opened = net::Listener::open(options);
  if (!opened) return Result<std::unique_ptr<LocalServer>>::from_failure(opened);

  std::unique_ptr<LocalServer> server(new LocalServer());
  server->listener_ = std::move(opened.value);
  server->token_ = std::move(token);
  // The router gets the port the listener actually bound, which is not the requested one when the
  // system chose it, and is shared between the server and both handlers, so it lives as long as
  // any of them.
  server->router_ = std::make_shared<LocalRouter>(assets, commands, server->token_, server->listener_->port());
  server->listener_->start([router = server->router_](const net::Request& r) { return router->route(r); },
                           [router = server->router_](const net::Request& r) { return router->check_head(r); });
  return Result<std::unique_ptr<LocalServer>>::success(std::move(server));
}

void LocalServer::stop() {
  // Listening ends first, so no new request is accepted; then the loop polls active connections
  // every kLocalStopCheck until none remain or kLocalStopGrace has passed, and returns either way.
  listener_->request_stop();
  listener_->wait_stopped();
  // Let the requests already accepted finish (a save that started is answered), within a bound.
  for (auto waited = std::chrono::milliseconds(0);
       waited < net::limits::kLocalStopGrace && listener_->active_connections() > 0;
       waited += net::limits::kLocalStopCheck) {
    std::this_thread::sleep_for(net::limits::kLocalStopCheck);
  }
}

}  // namespace domelia::bridge

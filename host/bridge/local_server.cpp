#include "host/bridge/local_server.h"

#include <chrono>
#include <thread>

#include "core/security/token.h"
#include "host/net/json_limits.h"

namespace domelia::bridge {

const char* const kContentSecurityPolicy =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; "
    "img-src 'self' data: blob:; "
    "font-src 'self' data:; "
    "connect-src 'self' http://127.0.0.1:* http://localhost:*";

namespace {
net::Response bridge_error(int status, const std::string& message) {
  return net::json_response(status, {{"ok", false}, {"erreur", message}});
}
}  // namespace

net::Response LocalRouter::route(const net::Request& request) const {
  // Only our own origin: a page of another site that resolves its name to 127.0.0.1 is refused.
  const std::string host = request.header("host");
  const std::string suffix = ":" + std::to_string(port_);
  if (host != "127.0.0.1" + suffix && host != "localhost" + suffix) {
    return bridge_error(403, "Accès refusé : origine non autorisée.");
  }

  const std::string& path = request.path;
  if (path.rfind("/api/", 0) == 0) {
    if (!security::constant_time_equal(request.header("x-domelia-jeton"), token_) || token_.empty()) {
      return bridge_error(401, "Jeton de lancement absent ou invalide.");
    }
    if (request.method != "POST") return bridge_error(405, "Méthode non autorisée : utilisez POST.");
    std::string group, name;
    if (path.rfind("/api/hote/", 0) == 0) {
      group = "hote";
      name = path.substr(10);
    } else if (path.rfind("/api/local/", 0) == 0) {
      group = "local";
      name = path.substr(11);
    }
    if (group.empty() || name.empty() || !commands_.has(group, name)) {
      return bridge_error(404, "Commande inconnue : " + (name.empty() ? path : name) + ".");
    }
    nlohmann::json args = nlohmann::json::object();
    if (!request.body.empty()) {
      args = net::parse_bounded_json(request.body);
      if (args.is_discarded() || !args.is_object()) {
        return bridge_error(400, "Arguments invalides : un objet JSON est attendu.");
      }
    }
    CommandResult result = commands_.run(group, name, args);
    if (!result.ok) return net::json_response(200, {{"ok", false}, {"erreur", result.error}});
    return net::json_response(200, {{"ok", true}, {"resultat", result.value}});
  }
  return serve_asset(request);
}

net::Response LocalRouter::serve_asset(const net::Request& request) const {
  if (request.method != "GET" && request.method != "HEAD") {
    return net::text_response(405, "Méthode non autorisée.");
  }
  std::string path = request.path;
  if (path == "/" || path.empty()) path = "/index.html";
  std::string key = path.substr(1);
  auto found = key.find("..") == std::string::npos ? assets_.find(key) : std::nullopt;
  if (!found) return net::text_response(404, "Fichier introuvable.");
  net::Response r;
  r.status = 200;
  r.content_type = found->mime;
  r.body = *found->content;
  r.extra_headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
  r.omit_body = request.method == "HEAD";
  return r;
}

std::variant<std::unique_ptr<LocalServer>, std::string> LocalServer::start(const assets::AssetStore& assets,
                                                                           const CommandRegistry& commands,
                                                                           std::string token,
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
  auto opened = net::Listener::open(options);
  if (auto* error = std::get_if<std::string>(&opened)) return *error;

  std::unique_ptr<LocalServer> server(new LocalServer());
  server->listener_ = std::move(std::get<0>(opened));
  server->token_ = std::move(token);
  server->router_ = std::make_shared<LocalRouter>(assets, commands, server->token_, server->listener_->port());
  server->listener_->start([router = server->router_](const net::Request& r) { return router->route(r); });
  return server;
}

void LocalServer::stop() {
  listener_->request_stop();
  listener_->wait_stopped();
  // Let the requests already accepted finish (a save that started is answered), within a bound.
  for (int i = 0; i < 120 && listener_->active_connections() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace domelia::bridge

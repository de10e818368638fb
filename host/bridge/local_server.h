#pragma once
// The loopback server: the embedded interface for the window, and the bridge to the commands.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "host/assets/asset_store.h"
#include "host/bridge/commands.h"
#include "host/net/listener.h"
#include "core/result/result.h"

namespace domelia::bridge {

inline constexpr std::size_t kLocalBodyLimit = net::limits::kLocalBodyLimit;

// Content-security policy sent with every interface file served to the window.
extern const char* const kContentSecurityPolicy;

class LocalRouter {
 public:
  LocalRouter(const assets::AssetStore& assets, const CommandRegistry& commands, std::string token,
              std::uint16_t port)
      : assets_(assets),
        commands_(commands),
        token_(std::move(token)),
        hosts_{"127.0.0.1:" + std::to_string(port), "localhost:" + std::to_string(port)} {}
  net::Response route(const net::Request& request) const;
  // Before the body is read: the Host, then for a command the launch token, the method and the
  // name; a command that carries documents may send a large body, any other a small one.
  net::HeadVerdict check_head(const net::Request& request) const;

 private:
  struct Command {
    std::string group, name;
  };
  // The refusal of this head, or the command it names (empty for an interface file).
  std::variant<net::Response, Command> examine(const net::Request& request) const;
  net::Response serve_asset(const net::Request& request) const;
  const assets::AssetStore& assets_;
  const CommandRegistry& commands_;
  std::string token_;
  // The two Host headers that name this server, written once.
  std::string hosts_[2];
};

class LocalServer {
 public:
  // 127.0.0.1 only; port 0 lets the system choose.
  static Result<std::unique_ptr<LocalServer>> start(const assets::AssetStore& assets, const CommandRegistry& commands,
                                                    std::string token, std::uint16_t port);
  std::uint16_t port() const { return listener_->port(); }
  const std::string& token() const { return token_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/#jeton=" + token_; }
  void stop();

 private:
  std::unique_ptr<net::Listener> listener_;
  std::shared_ptr<LocalRouter> router_;  // shared with connection threads still running
  std::string token_;
};

}  // namespace domelia::bridge

#pragma once
// Thin wrapper over the system's TCP/UDP sockets: the only place that includes socket headers
// (sockets.cpp for what every system does alike, sockets_posix.cpp, sockets_windows.cpp with Winsock).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result/result.h"

namespace domelia::platform {

class Socket {
 public:
  // A file descriptor on Linux, a SOCKET on Windows; -1 when closed.
  using Handle = std::intptr_t;
  Socket() = default;
  explicit Socket(Handle fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket(Socket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Socket& operator=(Socket&& o) noexcept {
    if (this != &o) {
      close();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  ~Socket() { close(); }

  bool valid() const { return fd_ >= 0; }
  Handle fd() const { return fd_; }
  void close();

  // Listening TCP socket on an IPv4 address; failures carry the system's text.
  static Result<Socket> listen_tcp(const std::string& address, std::uint16_t port);
  // Port of the socket's local address.
  Result<std::uint16_t> local_port() const;
  Status set_nonblocking();

  enum class AcceptStatus { accepted, none_pending, failed };
  AcceptStatus accept(Socket& out) const;
  // Waits until a connection is pending (or data can be read) or the timeout passes.
  bool wait_readable(std::chrono::milliseconds timeout) const;
  // Dotted IPv4 address of the connected peer; empty when unknown.
  std::string peer_address() const;

  // Blocking mode with read and write timeouts (failures ignored, as they are harmless).
  void set_blocking_with_timeouts(std::chrono::milliseconds read, std::chrono::milliseconds write);

  // > 0 bytes read, 0 peer closed, < 0 error or timeout.
  long receive(char* buffer, std::size_t size);
  // Sends everything unless an error or timeout stops it; false then.
  bool send_all(std::string_view data);
  // Ends the sending side (the peer reads the end of the stream); reading goes on.
  void shutdown_send();

  // Client side, for tests and benchmarks; `source` binds the local address first (another
  // loopback address plays another device).
  static std::optional<Socket> connect_tcp(const std::string& address, std::uint16_t port,
                                           const std::string& source = "");

 private:
  Handle fd_ = -1;
};

// Local IPv4 address the system would use to reach `target` (UDP "connect", nothing is sent).
std::optional<std::string> outgoing_ipv4_for(const std::string& target, std::uint16_t port);

}  // namespace domelia::platform

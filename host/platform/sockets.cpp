// What the socket wrapper does the same way on every system; the system calls that differ are in
// sockets_posix.cpp and sockets_windows.cpp.
#include "host/platform/sockets.h"

#include <cstring>

#include "host/platform/socket_system.h"

namespace domelia::platform {

using system::native;

namespace {
bool fill_address(const std::string& address, std::uint16_t port, sockaddr_in& out) {
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}
}  // namespace

Result<Socket> Socket::listen_tcp(const std::string& address, std::uint16_t port) {
  sockaddr_in addr{};
  if (!fill_address(address, port, addr)) return Result<Socket>::failure("adresse invalide " + address);
  Socket s = system::open_socket(SOCK_STREAM, IPPROTO_TCP);
  if (!s.valid()) return Result<Socket>::failure(system::last_error());
  // Called before bind, since the option governs the bind that follows.
  system::guard_listening_port(s);
  // Up to 128 connections may wait in the queue. Port 0 lets the system pick a port, which
  // local_port reads back.
  if (::bind(native(s.fd_), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(native(s.fd_), 128) != 0) {
    // s closes itself on return, so a failed bind or listen leaves no open socket.
    return Result<Socket>::failure(system::last_error());
  }
  return Result<Socket>::success(std::move(s));
}

Result<std::uint16_t> Socket::local_port() const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(native(fd_), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return Result<std::uint16_t>::failure(system::last_error());
  }
  // getsockname gives the port in network byte order; ntohs turns it back.
  return Result<std::uint16_t>::success(ntohs(addr.sin_port));
}

std::string Socket::peer_address() const {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  // A socket with no peer, or a peer that is not IPv4, gives the empty text.
  if (::getpeername(native(fd_), reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) {
    return {};
  }
  char text[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text)) return {};
  return text;
}

std::optional<Socket> Socket::connect_tcp(const std::string& address, std::uint16_t port, const std::string& source) {
  sockaddr_in addr{};
  if (!fill_address(address, port, addr)) return std::nullopt;
  Socket s = system::open_socket(SOCK_STREAM, IPPROTO_TCP);
  if (!s.valid()) return std::nullopt;
  // An empty `source` leaves the local address to the system; otherwise it is bound with port 0,
  // so the system picks the port.
  if (!source.empty()) {
    sockaddr_in from{};
    if (!fill_address(source, 0, from) ||
        ::bind(native(s.fd_), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      return std::nullopt;
    }
  }
  // The connect blocks; any failure closes s and returns nullopt without the system's text.
  if (::connect(native(s.fd_), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return std::nullopt;
  return s;
}

std::optional<std::string> outgoing_ipv4_for(const std::string& target, std::uint16_t port) {
  // A UDP connect only records the destination and chooses the route, so no packet leaves.
  Socket s = system::open_socket(SOCK_DGRAM, IPPROTO_UDP);
  if (!s.valid() || !system::prepare_probe(s)) return std::nullopt;
  sockaddr_in to{};
  if (!fill_address(target, port, to)) return std::nullopt;
  if (::connect(native(s.fd()), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return std::nullopt;
  sockaddr_in local{};
  socklen_t len = sizeof local;
  // After the connect, getsockname gives the local address of the chosen route.
  if (::getsockname(native(s.fd()), reinterpret_cast<sockaddr*>(&local), &len) != 0) return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return std::nullopt;
  return std::string(text);
}

}  // namespace domelia::platform

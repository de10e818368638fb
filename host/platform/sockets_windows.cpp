#include "host/platform/sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <mutex>

#include "host/platform/windows_text.h"

namespace domelia::platform {

namespace {
// Winsock is started once for the process, before the first socket, and left running until exit.
void start_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

std::string last_error() { return windows::error_text(static_cast<DWORD>(WSAGetLastError())); }

SOCKET raw(Socket::Handle h) { return static_cast<SOCKET>(h); }

// A socket no child process inherits (the desktop opener starts other programs).
Socket open_socket(int type, int protocol) {
  start_winsock();
  SOCKET s = WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  return Socket(s == INVALID_SOCKET ? Socket::Handle(-1) : static_cast<Socket::Handle>(s));
}

bool fill_address(const std::string& address, std::uint16_t port, sockaddr_in& out) {
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

bool set_blocking(SOCKET s, bool blocking) {
  u_long mode = blocking ? 0 : 1;
  return ioctlsocket(s, FIONBIO, &mode) == 0;
}
}  // namespace

void Socket::close() {
  if (fd_ >= 0) {
    ::closesocket(raw(fd_));
    fd_ = -1;
  }
}

Result<Socket> Socket::listen_tcp(const std::string& address, std::uint16_t port) {
  sockaddr_in addr{};
  if (!fill_address(address, port, addr)) return Result<Socket>::failure("adresse invalide " + address);
  Socket s = open_socket(SOCK_STREAM, IPPROTO_TCP);
  if (!s.valid()) return Result<Socket>::failure(last_error());
  // Windows' SO_REUSEADDR would let another program take a port in use: the exclusive flag forbids it.
  BOOL one = TRUE;
  ::setsockopt(raw(s.fd_), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
  if (::bind(raw(s.fd_), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(raw(s.fd_), 128) != 0) {
    return Result<Socket>::failure(last_error());
  }
  return Result<Socket>::success(std::move(s));
}

Result<std::uint16_t> Socket::local_port() const {
  sockaddr_in addr{};
  int len = sizeof addr;
  if (::getsockname(raw(fd_), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return Result<std::uint16_t>::failure(last_error());
  }
  return Result<std::uint16_t>::success(ntohs(addr.sin_port));
}

Status Socket::set_nonblocking() {
  if (!set_blocking(raw(fd_), false)) return Status::failure(last_error());
  return Status::success();
}

Socket::AcceptStatus Socket::accept(Socket& out) const {
  SOCKET s = ::accept(raw(fd_), nullptr, nullptr);
  if (s != INVALID_SOCKET) {
    // An accepted socket inherits the listener's non-blocking mode; the connection's reader sets its own.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    out = Socket(static_cast<Handle>(s));
    return AcceptStatus::accepted;
  }
  if (WSAGetLastError() == WSAEWOULDBLOCK) return AcceptStatus::none_pending;
  return AcceptStatus::failed;
}

bool Socket::wait_readable(std::chrono::milliseconds timeout) const {
  WSAPOLLFD p{};
  p.fd = raw(fd_);
  p.events = POLLRDNORM;
  return ::WSAPoll(&p, 1, static_cast<INT>(timeout.count())) > 0;
}

std::string Socket::peer_address() const {
  sockaddr_in peer{};
  int length = sizeof peer;
  if (::getpeername(raw(fd_), reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) return {};
  char text[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text)) return {};
  return text;
}

void Socket::set_blocking_with_timeouts(std::chrono::milliseconds read, std::chrono::milliseconds write) {
  set_blocking(raw(fd_), true);
  DWORD r = static_cast<DWORD>(read.count()), w = static_cast<DWORD>(write.count());
  ::setsockopt(raw(fd_), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&r), sizeof r);
  ::setsockopt(raw(fd_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&w), sizeof w);
  BOOL one = TRUE;
  ::setsockopt(raw(fd_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}

long Socket::receive(char* buffer, std::size_t size) {
  int n = ::recv(raw(fd_), buffer, static_cast<int>(std::min<std::size_t>(size, 1u << 30)), 0);
  return n == SOCKET_ERROR ? -1 : n;
}

bool Socket::send_all(std::string_view data) {
  while (!data.empty()) {
    int n = ::send(raw(fd_), data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1u << 30)), 0);
    if (n == SOCKET_ERROR || n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Socket::shutdown_send() {
  if (fd_ >= 0) ::shutdown(raw(fd_), SD_SEND);
}

std::optional<Socket> Socket::connect_tcp(const std::string& address, std::uint16_t port, const std::string& source) {
  sockaddr_in addr{};
  if (!fill_address(address, port, addr)) return std::nullopt;
  Socket s = open_socket(SOCK_STREAM, IPPROTO_TCP);
  if (!s.valid()) return std::nullopt;
  if (!source.empty()) {
    sockaddr_in from{};
    if (!fill_address(source, 0, from) || ::bind(raw(s.fd_), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      return std::nullopt;
    }
  }
  if (::connect(raw(s.fd_), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return std::nullopt;
  return s;
}

std::optional<std::string> outgoing_ipv4_for(const std::string& target, std::uint16_t port) {
  Socket s = open_socket(SOCK_DGRAM, IPPROTO_UDP);
  if (!s.valid()) return std::nullopt;
  sockaddr_in to{};
  if (!fill_address(target, port, to)) return std::nullopt;
  if (::connect(raw(s.fd()), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return std::nullopt;
  sockaddr_in local{};
  int len = sizeof local;
  if (::getsockname(raw(s.fd()), reinterpret_cast<sockaddr*>(&local), &len) != 0) return std::nullopt;
  char text[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return std::nullopt;
  return std::string(text);
}

}  // namespace domelia::platform

/*
 * Winsock side of the wrapper. Winsock starts once, on the first open_socket, and sockets are made
 * non-inheritable. The listening port is held with SO_EXCLUSIVEADDRUSE. The Socket methods map
 * SOCKET_ERROR and WSAEWOULDBLOCK onto the wrapper's results. Lengths above 1 GiB are cut per call
 * because Winsock takes int lengths.
 */
#include "host/platform/sockets.h"

#include <mutex>

#include "host/platform/socket_system.h"
#include "host/platform/windows_text.h"

namespace domelia::platform {

namespace {
// Winsock is started once for the process, before the first socket, and left running until exit.
void start_winsock() {
  static std::once_flag once;
  // call_once keeps WSAStartup to a single call even when several threads open sockets at once;
  // version 2.2 is requested.
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}
}  // namespace

namespace system {
std::string last_error() { return windows::error_text(static_cast<DWORD>(WSAGetLastError())); }

Socket open_socket(int type, int protocol) {
  start_winsock();
  // WSA_FLAG_NO_HANDLE_INHERIT makes the socket non-inheritable from the moment it exists.
  SOCKET s = WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  // SOCKET is unsigned, so INVALID_SOCKET is mapped to -1 for valid() to see it as closed.
  return Socket(s == INVALID_SOCKET ? Socket::Handle(-1) : static_cast<Socket::Handle>(s));
}

void guard_listening_port(const Socket& socket) {
  // Windows' SO_REUSEADDR would let another program take a port in use: the exclusive flag forbids it.
  BOOL one = TRUE;
  ::setsockopt(native(socket.fd()), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
}

// Winsock binds a connected UDP socket itself.
bool prepare_probe(const Socket&) { return true; }
}  // namespace system

namespace {
using system::last_error;
using system::native;

bool set_blocking(SOCKET s, bool blocking) {
  // FIONBIO with 1 turns non-blocking mode on, with 0 turns it off.
  u_long mode = blocking ? 0 : 1;
  return ioctlsocket(s, FIONBIO, &mode) == 0;
}
}  // namespace

void Socket::close() {
  if (fd_ >= 0) {
    ::closesocket(native(fd_));
    fd_ = -1;
  }
}

Status Socket::set_nonblocking() {
  if (!set_blocking(native(fd_), false)) return Status::failure(last_error());
  return Status::success();
}

Socket::AcceptStatus Socket::accept(Socket& out) const {
  SOCKET s = ::accept(native(fd_), nullptr, nullptr);
  if (s != INVALID_SOCKET) {
    // An accepted socket inherits the listener's non-blocking mode; the connection's reader sets its own.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    // accept has no flag like WSA_FLAG_NO_HANDLE_INHERIT, so the inherit flag is cleared on the
    // new handle above.
    out = Socket(static_cast<Handle>(s));
    return AcceptStatus::accepted;
  }
  // WSAEWOULDBLOCK on a non-blocking listener means no connection is waiting.
  if (WSAGetLastError() == WSAEWOULDBLOCK) return AcceptStatus::none_pending;
  return AcceptStatus::failed;
}

bool Socket::wait_readable(std::chrono::milliseconds timeout) const {
  WSAPOLLFD p{};
  p.fd = native(fd_);
  // POLLRDNORM covers both a pending connection on a listener and data to read.
  p.events = POLLRDNORM;
  return ::WSAPoll(&p, 1, static_cast<INT>(timeout.count())) > 0;
}

void Socket::set_blocking_with_timeouts(std::chrono::milliseconds read, std::chrono::milliseconds write) {
  set_blocking(native(fd_), true);
  // Winsock takes the timeouts as a DWORD count of milliseconds, not as a timeval.
  DWORD r = static_cast<DWORD>(read.count()), w = static_cast<DWORD>(write.count());
  ::setsockopt(native(fd_), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&r), sizeof r);
  ::setsockopt(native(fd_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&w), sizeof w);
  BOOL one = TRUE;
  ::setsockopt(native(fd_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}

long Socket::receive(char* buffer, std::size_t size) {
  // The length is capped at 1 GiB (1u << 30) to fit an int; a timeout also gives SOCKET_ERROR,
  // returned as -1.
  int n = ::recv(native(fd_), buffer, static_cast<int>(std::min<std::size_t>(size, 1u << 30)), 0);
  return n == SOCKET_ERROR ? -1 : n;
}

bool Socket::send_all(std::string_view data) {
  while (!data.empty()) {
    // Each call sends at most 1 GiB; the loop sends the rest.
    int n = ::send(native(fd_), data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1u << 30)), 0);
    if (n == SOCKET_ERROR || n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Socket::shutdown_send() {
  // SD_SEND ends only the writing side; reading goes on.
  if (fd_ >= 0) ::shutdown(native(fd_), SD_SEND);
}

}  // namespace domelia::platform

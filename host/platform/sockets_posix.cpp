/*
 * BSD socket side of the wrapper: the system-level helpers that sockets.cpp calls, then the Socket
 * methods. Calls that a signal interrupts are retried, waiting uses poll, and timeouts go to the
 * system as timeval. Handles are plain file descriptors marked close-on-exec both when opened and
 * when accepted, so programs started by the desktop opener do not hold them.
 */
#include "host/platform/sockets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include "host/platform/socket_system.h"

namespace domelia::platform {

namespace system {
std::string last_error() { return std::strerror(errno); }

// SOCK_CLOEXEC sets close-on-exec as part of creation; a failed socket() gives -1, an invalid
// Socket.
Socket open_socket(int type, int protocol) { return Socket(::socket(AF_INET, type | SOCK_CLOEXEC, protocol)); }

void guard_listening_port(const Socket& socket) {
  // On Linux this only lets a restart reuse a port in TIME_WAIT; it never shares a port in use.
  int one = 1;
  ::setsockopt(native(socket.fd()), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
}

// Binds to INADDR_ANY with port 0, so the system chooses both until connect picks the route.
bool prepare_probe(const Socket& socket) {
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = 0;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  return ::bind(native(socket.fd()), reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
}
}  // namespace system

namespace {
using system::last_error;

timeval to_timeval(std::chrono::milliseconds d) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(d.count() / 1000);
  // For example, 1500 ms gives 1 s and 500000 µs.
  tv.tv_usec = static_cast<suseconds_t>((d.count() % 1000) * 1000);
  return tv;
}
}  // namespace

void Socket::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Status Socket::set_nonblocking() {
  int flags = ::fcntl(fd_, F_GETFL, 0);
  // The current flags are read first so that adding O_NONBLOCK keeps the others.
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return Status::failure(last_error());
  return Status::success();
}

Socket::AcceptStatus Socket::accept(Socket& out) const {
  // EAGAIN or EWOULDBLOCK on a non-blocking listener means no connection is waiting.
  int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) {
    out = Socket(fd);
    return AcceptStatus::accepted;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK) return AcceptStatus::none_pending;
  return AcceptStatus::failed;
}

bool Socket::wait_readable(std::chrono::milliseconds timeout) const {
  pollfd p{static_cast<int>(fd_), POLLIN, 0};
  // poll returns 0 on timeout and -1 on error, both false; a negative timeout waits with no end.
  return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
}

void Socket::set_blocking_with_timeouts(std::chrono::milliseconds read, std::chrono::milliseconds write) {
  int flags = ::fcntl(fd_, F_GETFL, 0);
  // The read and write timeouts take effect only on blocking calls, so O_NONBLOCK is cleared
  // first.
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  timeval r = to_timeval(read), w = to_timeval(write);
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &w, sizeof w);
  // TCP_NODELAY sends small writes at once rather than holding them to merge.
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

long Socket::receive(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::recv(fd_, buffer, size, 0);
    // A timeout returns -1, like an error, as the header's contract says.
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

bool Socket::send_all(std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE, which
    // would end the process.
    ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A partial send loops on the rest; a return of 0 or an error ends it.
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Socket::shutdown_send() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

}  // namespace domelia::platform

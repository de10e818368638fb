#include "host/platform/stop_signal.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace domelia::platform {

namespace {

int pipe_ends[2] = {-1, -1};

void on_signal(int) {
  const int saved = errno;
  const char byte = 1;
  // write() is allowed in a handler; a full pipe already holds a stop request.
  [[maybe_unused]] auto ignored = write(pipe_ends[1], &byte, 1);
  errno = saved;
}

}  // namespace

void catch_stop_signals() {
  if (pipe_ends[0] >= 0 || pipe2(pipe_ends, O_CLOEXEC) != 0) return;
  fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void wait_for_stop_signal() {
  char byte = 0;
  for (;;) {
    const auto got = read(pipe_ends[0], &byte, 1);
    if (got == 1) return;
    if (got < 0 && errno == EINTR) continue;
    // No pipe (it could not be made): nothing will ever come.
    pause();
  }
}

}  // namespace domelia::platform

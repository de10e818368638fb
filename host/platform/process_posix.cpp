/*
 * POSIX side of process.h. Programs start through posix_spawnp, and a detached thread reaps each
 * child. The desktop opener is xdg-open unless DOMELIA_OUVREUR names another. argv is copied as it
 * is, and run_on_large_stack uses a pthread with an 8 MiB stack; its caller blocks until the body
 * returns.
 */
#include "host/platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Passed to posix_spawnp so that the child gets this process's environment.
extern char** environ;

namespace domelia::platform {

Status start_detached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // const_cast only meets the char* const[] type that posix_spawnp takes; the strings are not
  // written.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The list must end with a null pointer, as posix_spawnp requires.
  argv.push_back(nullptr);
  // The opened program starts with no signal blocked, whatever the calling thread blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // posix_spawnp searches PATH for a name without a slash, so "xdg-open" needs no full path; it
  // returns an error number rather than setting errno.
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return Status::failure(std::strerror(rc));
  // Reap it in the background so that no zombie is left; nobody waits on the caller's side.
  std::thread([pid] {
    int status = 0;
    // The wait is retried only when a signal interrupts it; any other failure ends the thread.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return Status::success();
}

Status open_with_desktop(const std::string& target) {
  const char* opener = std::getenv("DOMELIA_OUVREUR");
  // An unset or empty DOMELIA_OUVREUR falls back to xdg-open.
  return start_detached(opener && *opener ? opener : "xdg-open", {target});
}

namespace {
struct Trampoline {
  void (*body)(void*);
  void* context;
};
void* trampoline(void* p) {
  auto* t = static_cast<Trampoline*>(p);
  t->body(t->context);
  return nullptr;
}
}  // namespace

std::vector<std::string> program_arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool run_on_large_stack(void (*body)(void*), void* context) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  // The result is not checked; if the size is not set, the thread gets the default stack.
  pthread_attr_setstacksize(&attr, 8u * 1024u * 1024u);
  Trampoline t{body, context};
  pthread_t thread;
  // t stays valid for the thread because pthread_join below waits until the body has returned.
  int rc = pthread_create(&thread, &attr, trampoline, &t);
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace domelia::platform

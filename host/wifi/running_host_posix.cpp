/*
 * Starts the host program as a child process whose standard output is a pipe, with its data
 * folders and home pointed at `app_data`, then reads that output until a line with the loopback
 * port and a 64-hex-digit launch token appears or 20 seconds pass. The port and token are kept in
 * `bridge_port_` and `launch_token_`. The destructor sends SIGTERM and reaps the child, and
 * `alive` polls it without blocking.
 */
#include "host/wifi/running_host.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <vector>

namespace domelia::wifi::testing {

namespace fs = std::filesystem;

RunningHost::RunningHost(const fs::path& app_data) {
  fs::create_directories(app_data / "donnees");
  int out[2];
  // If the pipe cannot be made, no child is started and the port and token stay as they were.
  if (pipe(out) != 0) return;
  std::vector<std::string> env_text = {"LOCALAPPDATA=" + app_data.string(), "XDG_DATA_HOME=" + app_data.string(),
                                       "HOME=" + app_data.string(), "PATH=/usr/bin:/bin"};
  std::vector<std::string> arg_text = {DOMELIA_BINARY, "--navigateur", "--donnees", (app_data / "donnees").string()};
  std::vector<char*> env, args;
  // The pointers refer into the strings' own buffers, so `env_text` and `arg_text` must outlive
  // the `execve` call.
  for (auto& e : env_text) env.push_back(e.data());
  for (auto& a : arg_text) args.push_back(a.data());
  // `execve` needs both arrays to end with a null pointer.
  env.push_back(nullptr);
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Only the child's stdout goes to the pipe, so the ready line must be printed there and not on
    // stderr.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execve(DOMELIA_BINARY, args.data(), env.data());
    // Reached only if `execve` failed: `_exit` skips the parent's destructors and atexit handlers
    // copied into the child.
    _exit(127);
  }
  // The parent drops its copy of the write end, so `read` returns 0 once the child has exited
  // instead of blocking.
  close(out[1]);
  // Waits for "Ouvrez http://127.0.0.1:<port>/#jeton=<token>".
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::smatch m;
  static const std::regex line("Ouvrez http://127\\.0\\.0\\.1:([0-9]+)/#jeton=([0-9a-f]{64})");
  while (std::chrono::steady_clock::now() < deadline && !std::regex_search(text, m, line)) {
    pollfd p{out[0], POLLIN, 0};
    // The 200 ms poll keeps the loop from blocking in `read`, so the deadline is checked at least
    // that often.
    if (poll(&p, 1, 200) <= 0) continue;
    char buffer[512];
    long n = read(out[0], buffer, sizeof buffer);
    // End of file (child gone) or a read error ends the wait early.
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  // Searched again because the loop may have stopped on the deadline or a `break` without a match
  // in `m`.
  if (std::regex_search(text, m, line)) {
    bridge_port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
    launch_token_ = m[2];
  }
}

RunningHost::~RunningHost() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool RunningHost::alive() const {
  int status = 0;
  // With WNOHANG, `waitpid` returns 0 while the child still runs and a nonzero value once it has
  // ended.
  return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
}

}  // namespace domelia::wifi::testing

#pragma once
// Test support: the built program started in browser mode in its own temporary folders, driven
// through the local bridge, its Wi-Fi server reached over loopback only; or that Wi-Fi server alone,
// in the test's process.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/test_support/http_client.h"
#include "host/wifi/runtime.h"
#include "host/wifi/server.h"

namespace domelia::wifi::testing {

class RunningHost {
 public:
  // Starts the program; `app_data` is its LOCALAPPDATA / XDG_DATA_HOME (created when missing).
  explicit RunningHost(const std::filesystem::path& app_data);
  ~RunningHost();
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  bool ready() const { return bridge_port_ != 0; }
  int pid() const { return pid_; }
  // Still running (not exited, not killed).
  bool alive() const;
  // A core command: the bridge's whole answer. The first call opens an owner's session (creating the
  // owner on a fresh folder, unlocking it on a folder used before) and keeps it.
  nlohmann::json local(const std::string& name, const nlohmann::json& args = nlohmann::json::object()) const;

 private:
  int pid_ = -1;
  void* process_ = nullptr;  // Windows: the process handle
  std::uint16_t bridge_port_ = 0;
  std::string launch_token_;
  mutable std::string session_;

  nlohmann::json post(const std::string& path, const nlohmann::json& args) const;
  void open_owner_session() const;
};

// The program's Wi-Fi server and runtime without the program, their files in `app_data` as the
// program keeps them; the test plays the principal's part (snapshots, pulls, revocations).
struct LocalWifiHost {
  std::shared_ptr<WifiRuntime> runtime;
  WifiServer server;

  explicit LocalWifiHost(const std::filesystem::path& app_data);
  // The Wi-Fi status once started on `port` with `snapshot` (a JSON text), or {"erreur"}.
  nlohmann::json start(std::uint16_t port, const std::string& snapshot);
  // Whether the snapshot text was taken.
  bool update(const std::string& snapshot);
};

// A port free at the time of asking (bound to 0, read back, released).
std::uint16_t free_port();

using testkit::wifi_request;

}  // namespace domelia::wifi::testing

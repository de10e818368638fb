#pragma once
// The named commands the interface calls over the local bridge.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace domelia::bridge {

struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // the command's result (null for "nothing")
  std::string error;     // one French sentence when !ok

  static CommandResult success(nlohmann::json v = nullptr) { return {true, std::move(v), {}}; }
  static CommandResult failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

using Command = std::function<CommandResult(const nlohmann::json& args)>;

// Two groups: "hote" (host commands, product names) and "local" (core commands).
class CommandRegistry {
 public:
  void add(const std::string& group, const std::string& name, Command command);
  // Runs a command; unknown names and exceptions become failures, never a crash.
  CommandResult run(const std::string& group, const std::string& name, const nlohmann::json& args) const;
  bool has(const std::string& group, const std::string& name) const;

 private:
  std::map<std::string, std::map<std::string, Command>> groups_;
};

// Reads a text argument. Missing is allowed when `required` is false (gives "").
std::optional<std::string> text_argument(const nlohmann::json& args, const std::string& key, bool required,
                                         std::string& error);

}  // namespace domelia::bridge

#pragma once
// The named commands the interface calls over the local bridge: the host commands ("hote") kept here,
// and the core commands ("local"), handed as they come to the core's gate.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "core/commandes/arguments.h"
#include "core/commandes/gate.h"
#include "core/result/result.h"

namespace domelia::bridge {

using CommandResult = Result<nlohmann::json>;
using commandes::text_argument;

using Command = std::function<CommandResult(const nlohmann::json& args)>;

class CommandRegistry {
 public:
  void add(const std::string& group, const std::string& name, Command command);
  // The core commands of group "local" all go to this gate (which outlives the registry's use).
  void set_core(const commandes::Gate* gate) { core_ = gate; }
  // Runs a command; unknown names and exceptions become failures, never a crash. `session` is the
  // X-Domelia-Session header, read by the core alone.
  CommandResult run(const std::string& group, const std::string& name, const nlohmann::json& args,
                    const std::string& session = {}) const;
  bool has(const std::string& group, const std::string& name) const;

 private:
  std::map<std::string, std::map<std::string, Command>> groups_;
  const commandes::Gate* core_ = nullptr;
};

}  // namespace domelia::bridge

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace domelia {

struct Options {
  bool browser_mode = false;     // --navigateur
  std::string data_folder;       // --donnees DIR
  std::uint16_t local_port = 0;  // --port-local N (0: chosen by the system)
  bool help = false;             // --aide
};

// nullopt with `error` set when the command line is wrong.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
extern const char* const kUsage;

}  // namespace domelia

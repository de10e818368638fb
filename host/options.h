#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/result/result.h"

namespace domelia {

struct Options {
  bool browser_mode = false;     // --navigateur
  std::string data_folder;       // --donnees DIR
  std::uint16_t local_port = 0;  // --port-local N (0: chosen by the system)
  bool help = false;             // --aide
};

// The options, or what is wrong with the command line.
Result<Options> parse_options(const std::vector<std::string>& args);
extern const char* const kUsage;

}  // namespace domelia

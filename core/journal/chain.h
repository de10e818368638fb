#pragma once
// The audit journal's hash chain: each entry carries the previous entry's digest and its own.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace domelia::journal {

struct Entry {
  std::string id;
  std::string horodatage;
  std::string utilisateur;
  std::string action;
  std::string cible;
  std::string details;
  std::string hash_precedent;
  std::string hash_courant;

  nlohmann::json to_json() const;
};

// 64 zeros: the previous digest of the first entry.
const std::string& genesis_hash();

// hash_precedent|horodatage|utilisateur|action|cible|details
std::string chain_text(const Entry& entry);

}  // namespace domelia::journal

/*
 * Converts a journal entry to JSON and builds the pipe-joined text that journal.cpp hashes into
 * hash_courant. It also gives the 64-zero digest that the first entry links back to. The id and
 * hash_courant are kept out of that text.
 */
#include "core/journal/chain.h"

namespace domelia::journal {

nlohmann::json Entry::to_json() const {
  return {{"id", id},         {"horodatage", horodatage},         {"utilisateur", utilisateur},
          {"action", action}, {"cible", cible},                   {"details", details},
          {"hash_precedent", hash_precedent}, {"hash_courant", hash_courant}};
}

const std::string& genesis_hash() {
  // Built once, on the first call, and never freed, so the returned reference stays valid for the
  // rest of the program.
  static const std::string zeros(64, '0');
  return zeros;
}

std::string chain_text(const Entry& e) {
  return e.hash_precedent + "|" + e.horodatage + "|" + e.utilisateur + "|" + e.action + "|" + e.cible + "|" + e.details;
}

}  // namespace domelia::journal

#pragma once
// The Sync package: the module records (training ones left out) and the tombstone list in one JSON file,
// and its import, which runs the tombstones first and then the merge rule table by table, all in one
// transaction: a package that fails anywhere leaves the store as it was.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result/result.h"
#include "core/store/store.h"
#include "core/sync/sauvegarde.h"

namespace domelia::sync {

extern const char* const kPackageRefused;

struct ExportedPackage {
  SavedText fichier;
  std::size_t suppressions = 0;  // tombstones carried
};

ExportedPackage export_package(store::Store& store);

// One record changed on both sides from the same version.
struct Conflict {
  std::string table;
  std::string id;
  nlohmann::ordered_json local;
  nlohmann::ordered_json distant;
  nlohmann::ordered_json to_json() const;  // {table, id, local, distant, source: "paquet"}
};

struct Merge {
  std::vector<nlohmann::ordered_json> ajoutes, remplaces;
  std::vector<Conflict> conflits;
};

// The local records of one table (by id, as they were before this table's writes) against the incoming
// ones, in package order.
Merge merge_rule(const std::map<std::string, nlohmann::ordered_json>& local, const nlohmann::ordered_json& incoming,
                 const std::string& table);

// Same content once `modifie_le` and `op_uuid` are blanked on both; every other member counts, in order.
bool records_differ(nlohmann::ordered_json a, nlohmann::ordered_json b);

struct ImportCounts {
  std::size_t ajoutes = 0, remplaces = 0, supprimes = 0;
  std::vector<Conflict> conflits;
  std::string message() const;
};

// kPackageRefused for any failure, with nothing written.
Result<ImportCounts> import_package(store::Store& store, const std::string& file_text, const std::string& user);

}  // namespace domelia::sync

#pragma once
// Pay of the household staff: each payment is its own dated line kept in the staff record (member
// `paiements`), so that backups, Sync packages and the Wi-Fi snapshot carry it with the record. With
// "Ajouter au budget" the matching budget spending is written in the same transaction. The operation id
// makes a replayed payment a no-op: never a second line, never a second spending.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/result/result.h"
#include "core/store/store.h"

namespace domelia::paie {

constexpr const char* kTablePersonnel = "personnel_maison";
constexpr const char* kTableBudget = "budget_foyer";
constexpr const char* kMembrePaiements = "paiements";
constexpr const char* kCategorieSalaires = "Salaires maison";

struct Paiement {
  std::string personnel_id;
  double montant = 0;
  std::string date;  // DD/MM/YYYY
  std::string mode;
  bool avance = false;
  bool ajouter_budget = true;
  std::string op_uuid;  // given by the caller so that a replay is recognised; a new one when empty
};

// The payment described by command arguments {personnel_id, montant, date, mode, avance?, ajouter_budget?,
// op_uuid?}, or one French sentence naming what is wrong.
Result<Paiement> lire_paiement(const nlohmann::json& args);

struct PaiementEnregistre {
  nlohmann::json personnel;              // the staff record as stored
  std::optional<nlohmann::json> budget;  // the budget spending, when asked for
  bool rejoue = false;                   // the operation had already been applied
};

// One transaction: the staff record gains the line, the budget gains the spending, the journal gains
// their entries and "PAIEMENT_SALAIRE". A training payment (training staff record) journals nothing.
// StoreError with a sentence when the staff record is missing or of the other mode.
PaiementEnregistre enregistrer_paiement(store::Store& store, const Paiement& paiement, const std::string& user,
                                        bool training = false);

// "Décembre 2026" for 15/12/2026.
std::string libelle_mois(const std::string& date);

}  // namespace domelia::paie

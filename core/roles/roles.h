#pragma once
// Roles and their permissions, declared once in catalogue/roles.json (which the interface reads too) and
// compiled into the program. A role value that is not in the table, or no account at all, reads only.
#include <string>
#include <string_view>

namespace domelia::roles {

enum class Permission { peutEcrire, peutSupprimer, peutGererEquipe, peutGererParametres, peutVoirAudit };

struct Permissions {
  bool peutEcrire = false;
  bool peutSupprimer = false;
  bool peutGererEquipe = false;
  bool peutGererParametres = false;
  bool peutVoirAudit = false;

  bool has(Permission p) const;
};

Permissions permissions(std::string_view role);
std::string label(std::string_view role);
// A role the owner may give a collaborator (the table's "choix_collaborateur" entries).
bool collaborator_choice(std::string_view role);

// A refusal message of the table by its key ("enregistrement", "suppression", "wifi_ecriture_lecteur"...).
// An unknown key is a programming fault and stops the program at the first use.
const std::string& refusal(std::string_view key);

// The permission's name as the table writes it ("peutEcrire").
std::string_view permission_name(Permission p);

}  // namespace domelia::roles

// The household's day: one read-only command, open to every role.
#include "core/catalogue/catalogue.h"
#include "core/commandes/gate.h"
#include "core/comptes/modules_autorises.h"
#include "core/jour/aujourdhui.h"

namespace domelia::commandes {

namespace {

// The module tables whose groups the acting account sees on its "Aujourd'hui" card. The one place
// where a module the account may not open is dropped: its groups then never reach the window.
std::vector<std::string> tables_visibles(const Actor& actor) {
  std::vector<std::string> tables;
  for (const auto& table : catalogue::module_tables()) {
    if (comptes::module_autorise(actor.compte, table)) tables.push_back(table);
  }
  return tables;
}

}  // namespace

void add_jour_commands(Gate& gate, store::Store& store) {
  // aujourdhui {} -> {date, groupes: [{cle, titre, vide, lignes, apart?, totaux?}], courses?}
  gate.add("aujourdhui", Requirement::unlocked(), [&store](const Call& call) {
    return CommandResult::success(jour::aujourdhui(store, tables_visibles(*call.actor)));
  });
}

}  // namespace domelia::commandes

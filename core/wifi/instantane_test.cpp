// What the host is handed after each kind of change: only what changed, read as it stands, or the
// whole snapshot when the store cannot tell.
#include "core/wifi/instantane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/comptes/comptes.h"
#include "core/equipe/connexion.h"
#include "core/fiches/fiches.h"
#include "core/fiches/profil.h"
#include "core/fiches/restauration.h"
#include "core/journal/journal.h"
#include "core/store/module_rows.h"
#include "core/store/settings.h"
#include "core/store/test_store.h"

using namespace domelia;
using nlohmann::json;

namespace {

// A difference in a few words, sorted: "tables menus_repas/m1", "retires ...", "marque+ ...",
// "marque- ...", and the names of the whole values it carries.
std::vector<std::string> resume(const json& d) {
  // Turns a difference into sorted one-line tags, so each case compares against a plain vector
  // whatever order the difference lists things in. A deleted m1, for instance, reads as "marque+
  // menus_repas/m1" and "retires menus_repas/m1".
  std::vector<std::string> out;
  // Each entry of these lists carries a table and an id. A list that is absent adds no tags.
  auto cles = [&](const char* membre, const std::string& mot) {
    if (auto it = d.find(membre); it != d.end())
      for (const json& c : *it) out.push_back(mot + " " + c["table"].get<std::string>() + "/" + c["id"].get<std::string>());
  };
  // "tables" maps a table name to the records written since, and each record gives one tag with
  // its id.
  if (auto it = d.find("tables"); it != d.end())
    for (const auto& [table, rows] : it->items())
      for (const json& r : rows) out.push_back("tables " + table + "/" + r["id"].get<std::string>());
  cles("retires", "retires");
  cles("tombstones_ajoutes", "marque+");
  cles("tombstones_retires", "marque-");
  // These members are whole values, so only their presence is recorded, by name.
  for (const char* entier : {"structure", "comptes", "invitations", "connexion_renforcee", "tombstones"})
    if (d.contains(entier)) out.push_back(entier);
  // Sorting puts "+" before "-" and the lower-case words in alphabetical order, which is the order
  // the expected vectors below are written in.
  std::sort(out.begin(), out.end());
  return out;
}

// Saves a menus_repas record as "maman". Saving an id that already exists is an update, and
// `formation` set to true makes it a training record.
void enregistrer(store::Store& s, const std::string& id, bool formation = false) {
  fiches::save_record(s, "menus_repas", {{"id", id}, {"plat_principal", "Ndolé"}}, "maman", formation);
}

// One scenario. `avant` builds the state the reference point is taken after, `changement` runs
// after that point, and `attendu` is the sorted summary expected of the difference.
struct Cas {
  const char* nom;
  std::function<void(store::Store&)> avant;  // before the point the difference starts from
  std::function<void(store::Store&)> changement;
  std::vector<std::string> attendu;
};

}  // namespace

TEST(DifferencePartage, EachKindOfChangeSendsOnlyItself) {
  const auto rien = [](store::Store&) {};
  // In "update", m1 and m2 exist before the point and only m2 is saved again, so m2 alone is
  // expected. In "record turned training", m1 is expected only as a removal, never as a row.
  const std::vector<Cas> cas = {
      {"upsert", rien, [](store::Store& s) { enregistrer(s, "m1"); }, {"tables menus_repas/m1"}},
      {"update", [](store::Store& s) { enregistrer(s, "m1"); enregistrer(s, "m2"); },
       [](store::Store& s) { enregistrer(s, "m2"); }, {"tables menus_repas/m2"}},
      {"delete with its marker", [](store::Store& s) { enregistrer(s, "m1"); },
       [](store::Store& s) { fiches::delete_records(s, "menus_repas", {"m1"}, "maman"); },
       {"marque+ menus_repas/m1", "retires menus_repas/m1"}},
      {"profile", rien, [](store::Store& s) { fiches::save_structure(s, {{"nomOrganisme", "Foyer Okemba"}}, "maman"); },
       {"structure"}},
      {"account", rien,
       [](store::Store& s) {
         s.write([](store::Database& db) {
           comptes::write_account(db, {{"id", "id-awa"}, {"identifiant", "awa"}, {"role", "operateur"}, {"actif", true}});
         });
       },
       {"comptes"}},
      {"invitations", rien,
       [](store::Store& s) {
         store::write_setting(s, store::KeyValueTable::meta, "invitations_equipe", json::array({{{"code", "111111"}}}));
       },
       {"invitations"}},
      {"strengthened login", rien, [](store::Store& s) { equipe::regler_connexion_renforcee(s, true, "maman"); },
       {"connexion_renforcee"}},
      {"training record, never sent", rien, [](store::Store& s) { enregistrer(s, "essai", true); }, {}},
      {"record turned training", [](store::Store& s) { enregistrer(s, "m1"); },
       [](store::Store& s) { enregistrer(s, "m1", true); }, {"retires menus_repas/m1"}},
      {"internal value and journal only", rien,
       [](store::Store& s) {
         // The test expects neither this meta value nor a journal entry to appear in the
         // difference.
         store::write_setting(s, store::KeyValueTable::meta, "partage_wifi", {{"actif", true}});
         journal::append(s, "maman", "MAJ_PARAMETRES", "x", "y");
       },
       {}},
      {"write rolled back", rien,
       [](store::Store& s) {
         // The exception leaves write() after the row was put. The test expects "perdu" to be
         // absent from the next difference.
         EXPECT_THROW(s.write([](store::Database& db) {
           store::put_row(db, store::module_for_table("menus_repas"), {{"id", "perdu"}});
           throw std::runtime_error("panne");
         }),
                      std::runtime_error);
         enregistrer(s, "m2");  // a later write commits: the undone one is not carried with it
       },
       {"tables menus_repas/m2"}},
      {"savepoint rolled back inside a write that commits", rien,
       [](store::Store& s) {
         s.write([](store::Database& db) {
           const auto& menus = store::module_for_table("menus_repas");
           // The first savepoint is rolled back, which drops "annule". The second is released, so
           // only "garde" is expected.
           db.savepoint();
           store::put_row(db, menus, {{"id", "annule"}});
           db.rollback_to_savepoint();
           db.savepoint();
           store::put_row(db, menus, {{"id", "garde"}});
           db.release_savepoint();
         });
       },
       {"tables menus_repas/garde"}},
  };
  for (const Cas& c : cas) {
    // A fresh store for each case keeps one case's writes out of another case's difference.
    testkit::TempStore t;
    c.avant(*t.store);
    // An empty Partage has no `depuis`, so the answer is a whole snapshot. Only its change point
    // is kept, as the reference.
    const auto depuis = wifi::instantane_ou_difference(*t.store, {})["ecritures"].get<std::uint64_t>();
    c.changement(*t.store);
    const json r = wifi::instantane_ou_difference(*t.store, {depuis, {}, false});
    // Every case here is one the store can tell, so a whole snapshot stops that case at once.
    ASSERT_FALSE(r.contains("instantane")) << c.nom;
    // An absent difference summarises as empty, which is what the cases expecting nothing compare
    // against.
    EXPECT_EQ(resume(r.value("difference", json::object())), c.attendu) << c.nom;
    // The difference must appear exactly when the change point has moved.
    EXPECT_EQ(r.contains("difference"), r["ecritures"] != depuis) << c.nom << ": nothing to read when nothing changed";
  }
}

TEST(DifferencePartage, WhatDevicesWroteIsSentAgainAsStored) {
  testkit::TempStore t;
  enregistrer(*t.store, "garde");
  enregistrer(*t.store, "supprime");
  fiches::delete_records(*t.store, "menus_repas", {"supprime"}, "maman");
  // The point is taken after every write, so nothing has changed since. Only `revoir` and `equipe`
  // can produce content.
  const auto depuis = wifi::instantane_ou_difference(*t.store, {})["ecritures"].get<std::uint64_t>();
  // Nothing changed in the store (the devices' writes were refused or applied before): the host is
  // still told how each record stands, and with `equipe`, the accounts and invitations.
  const json r = wifi::instantane_ou_difference(
      *t.store, {depuis, {{"menus_repas", "garde"}, {"menus_repas", "supprime"}, {"menus_repas", "jamais"}}, true});
  // Expected for each re-sent record: garde, which is stored, comes as its row plus a marker
  // removal. Supprime, which was deleted, comes as its marker plus a removal. Jamais, which was
  // never stored, comes as both removals. `equipe` adds the two whole values.
  EXPECT_EQ(resume(r["difference"]),
            (std::vector<std::string>{"comptes", "invitations", "marque+ menus_repas/supprime", "marque- menus_repas/garde",
                                      "marque- menus_repas/jamais", "retires menus_repas/jamais",
                                      "retires menus_repas/supprime", "tables menus_repas/garde"}));
}

TEST(DifferencePartage, WholeSnapshotWhenTheStoreCannotTell) {
  testkit::TempStore t;
  enregistrer(*t.store, "m1");
  const auto depuis = wifi::instantane_ou_difference(*t.store, {})["ecritures"].get<std::uint64_t>();
  // Five past the current point is a point this store never reached, so the answer must be a whole
  // snapshot.
  EXPECT_TRUE(wifi::instantane_ou_difference(*t.store, {depuis + 5, {}, false}).contains("instantane"))
      << "a point this store never gave out (an earlier run)";

  // The restore leaves menus_repas holding only r1. A snapshot follows even though `depuis` is a
  // valid point.
  fiches::replace_module_tables(*t.store, {{"menus_repas", json::array({{{"id", "r1"}, {"plat_principal", "Mafé"}}})}},
                                "maman");
  const json r = wifi::instantane_ou_difference(*t.store, {depuis, {}, false});
  ASSERT_TRUE(r.contains("instantane")) << "a restore rewrites the tables whole";
  ASSERT_EQ(r["instantane"]["tables"]["menus_repas"].size(), 1u);
  EXPECT_EQ(r["instantane"]["tables"]["menus_repas"][0]["id"], "r1");
  // From the restore on, the store can tell again.
  enregistrer(*t.store, "m2");
  // The restore answer's own change point becomes the new reference, and the next save again comes
  // back as a difference.
  EXPECT_EQ(resume(wifi::instantane_ou_difference(*t.store, {r["ecritures"].get<std::uint64_t>(), {}, false})["difference"]),
            std::vector<std::string>{"tables menus_repas/m2"});
}

// The notes are bounded: past the bound a write, or the points before the oldest note kept, cannot be told.
TEST(SuiviDesChangements, BoundedAndForgetsWhatWasUndone) {
  // The tracker keeps at most three notes across all of its points.
  store::ChangeTracker suivi(3);
  suivi.note(store::ChangeTracker::record, "menus_repas", "a", true);
  suivi.commit();  // point 1
  // undo_to() drops every note made after the mark, as a rolled-back savepoint would.
  const auto marque = suivi.mark();
  suivi.note(store::ChangeTracker::record, "menus_repas", "annule", true);
  suivi.undo_to(marque);
  suivi.note(store::ChangeTracker::record, "menus_repas", "b", true);
  suivi.commit();  // point 2
  // Point 0 can still be answered, since a and b fit within the bound.
  ASSERT_TRUE(suivi.since(0));
  EXPECT_EQ(suivi.since(0)->records["menus_repas"].size(), 2u) << "a and b, not the undone one";
  EXPECT_EQ(suivi.since(1)->records["menus_repas"].count("b"), 1u);

  suivi.note(store::ChangeTracker::record, "menus_repas", "c", true);
  suivi.note(store::ChangeTracker::record, "menus_repas", "d", true);
  // a, b, c and d make four notes over a bound of three, so the oldest, a, is dropped and point 0
  // can no longer be answered. Point 1 still gives b, c and d.
  suivi.commit();  // point 3: four notes kept in three places, a goes
  EXPECT_FALSE(suivi.since(0)) << "a is forgotten";
  ASSERT_TRUE(suivi.since(1));
  EXPECT_EQ(suivi.since(1)->records["menus_repas"].size(), 3u);

  // Four notes in one write exceed the bound on their own, so no earlier point can be answered.
  // Point 4 itself answers with nothing, because nothing came after it.
  for (const char* id : {"e", "f", "g", "h"}) suivi.note(store::ChangeTracker::record, "menus_repas", id, true);
  suivi.commit();  // point 4: more than the bound in one write
  EXPECT_FALSE(suivi.since(3));
  ASSERT_TRUE(suivi.since(4));
  EXPECT_TRUE(suivi.since(4)->empty());

  suivi.note(store::ChangeTracker::record, "menus_repas", "i", true);
  // discard() drops the pending note "i". The following commit then keeps nothing, and the
  // position stays at 4.
  suivi.discard();  // rolled back
  suivi.commit();
  EXPECT_EQ(suivi.position(), 4u) << "a commit with nothing kept moves no point";
}

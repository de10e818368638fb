// The sharing controller over a host that stands in for the Wi-Fi server: what it pulls is scripted,
// what it is handed is kept. The store, the gate, the journal and the record operations are real.
#include "core/wifi/controleur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "core/commandes/gate.h"
#include "core/comptes/comptes.h"
#include "core/fiches/fiches.h"
#include "core/journal/journal.h"
#include "core/security/credential.h"
#include "core/store/records.h"
#include "core/store/settings.h"
#include "core/store/test_store.h"
#include "core/store/tombstones.h"
#include "core/sync/test_state.h"

using namespace domelia;
using nlohmann::json;

namespace {

class ServeurScripte final : public wifi::ServeurWifi {
 public:
  // The asked port is recorded before refus is checked, so a test can read it even when the start
  // is refused. On success the starting snapshot becomes the first entry of publies, and the
  // returned state reports port, not the port asked.
  Result<json> demarrer(std::uint16_t premier_port, json instantane) override {
    port_demande = premier_port;
    if (!refus.empty()) return Result<json>::failure(refus);
    actif = true;
    publies.push_back(std::move(instantane));
    return Result<json>::success(etat());
  }
  // Only clears actif; what was published, confirmed or revoked stays recorded for the assertions.
  void arreter() override { actif = false; }
  // url_base is built only while active, so a stopped host reports an empty string; the revision
  // is fixed at 7 whatever was published.
  json etat() const override {
    return {{"actif", actif},
            {"ip", "192.168.1.20"},
            {"port", port},
            {"url_base", actif ? "http://192.168.1.20:" + std::to_string(port) : ""},
            {"sessions", sessions},
            {"revision", 7}};
  }
  // The hook runs before the snapshot is recorded, so anything it writes to the store is not in
  // this snapshot and must come in a later one.
  void publier(json instantane) override {
    if (pendant_publication) pendant_publication();
    publies.push_back(std::move(instantane));
  }
  // As for publier: the hook runs first, so writes it makes belong to the next difference.
  void publier_difference(json difference) override {
    if (pendant_publication) pendant_publication();
    differences.push_back(std::move(difference));
  }
  // Numbered as the host's queue numbers them; what is pulled waits for its confirmation.
  json tirer() override {
    // The hook is called before the lock is taken, so a hook that re-enters the controller or
    // calls accepter does not block on verrou.
    if (pendant_tirage) pendant_tirage();
    std::lock_guard l(verrou);
    // numero is never reset, so numbers keep rising across pulls. For example, a first pull of
    // five objects gives 1 to 5 and the next pull starts at 6. A non-object entry gets no number,
    // and an entry that already has one keeps it.
    for (json& m : mutations)
      if (m.is_object() && !m.contains("seq")) m["seq"] = ++numero;
    json r = {{"mutations", std::move(mutations)}, {"sessions", sessions}, {"revision", 7}};
    // Moving mutations leaves it in an unspecified state, so it is reset to an empty array before
    // accepter can push into it again.
    mutations = json::array();
    return r;
  }
  // Appends in the order the controller confirms, and the tests compare the whole vector, so both
  // order and duplicates matter.
  void confirmer(const std::vector<std::uint64_t>& seqs) override {
    std::lock_guard l(verrou);
    confirmes.insert(confirmes.end(), seqs.begin(), seqs.end());
  }
  // Only records the handle; sessions is left as the test set it.
  void revoquer(const std::string& poignee) override { revoquees.push_back(poignee); }
  // Test-side entry point for a write the host accepted. It takes the lock because it may be
  // called from the cycle's thread while another thread's revocation pulls.
  void accepter(json mutation) {
    std::lock_guard l(verrou);
    mutations.push_back(std::move(mutation));
  }

  bool actif = false;
  // What etat reports, which may differ from the port asked; a test sets it to simulate the
  // listener opening elsewhere.
  std::uint16_t port = 47820;  // where the listener opened (the first free one from the port asked)
  // Zero until demarrer is first called.
  std::uint16_t port_demande = 0;
  // Empty means demarrer succeeds; otherwise its text is the failure message.
  std::string refus;
  std::mutex verrou;  // a revocation may pull from another thread while a cycle publishes
  json mutations = json::array();
  // The last sequence number handed out by tirer.
  std::uint64_t numero = 0;
  std::vector<std::uint64_t> confirmes;
  // Returned both by etat and by each pull, so whatever a test puts here is what the controller
  // sees as connected devices.
  json sessions = json::array();
  // Full snapshots, from demarrer and from publier alike; a test compares its size before and
  // after a cycle to prove no full snapshot was sent.
  std::vector<json> publies;
  std::vector<json> differences;
  std::vector<std::string> revoquees;
  // Optional; called at the start of each pull when set.
  std::function<void()> pendant_tirage;
  std::function<void()> pendant_publication;
};

// Builds a device upsert on menus_repas. The record carries the same op_uuid as the mutation and
// claims version 3, which the store does not keep: applied writes are renumbered by the principal.
// user is the author's identifiant.
json upsert(const std::string& op, const std::string& id, const std::string& plat, const std::string& user) {
  return {{"op_uuid", op}, {"type", "upsert"}, {"table", "menus_repas"}, {"utilisateur", user},
          {"record", {{"id", id}, {"plat_principal", plat}, {"op_uuid", op}, {"version_enregistrement", 3}}}};
}

// A delete names its record by a top-level id and carries no record body.
json suppression(const std::string& op, const std::string& id, const std::string& user) {
  return {{"op_uuid", op}, {"type", "delete"}, {"table", "menus_repas"}, {"id", id}, {"utilisateur", user}};
}

// Each test gets a fresh store with an owner created through the gate and three accounts written
// directly: an operator, a manager and a reader, so four accounts in all. The controller is
// attached to the scripted host before the test body runs, with sharing off.
struct Partage : ::testing::Test {
  void SetUp() override {
    gate = commandes::core_gate(*t.store);
    auto owner = gate->run("creer_proprietaire", {{"identifiant", "maman"}, {"pin", "246810"}, {"structure", json::object()}}, "");
    ASSERT_TRUE(owner.ok) << owner.error;
    // Every command sent through lancer runs as the owner with this session.
    session = owner.value["session"];
    for (const auto& [identifiant, role] : {std::pair{"awa", "operateur"}, {"kofi", "gestionnaire"}, {"zoe", "lecteur"}}) {
      // Written straight into the store with premier_acces true, so the first-access tests have
      // hashes to replace.
      t.store->write([&](store::Database& db) {
        comptes::write_account(db, {{"id", std::string("id-") + identifiant}, {"identifiant", identifiant},
                                    {"nom_complet", identifiant}, {"role", role}, {"sel_hex", "00ff"},
                                    {"pin_hash_hex", "aa"}, {"actif", true}, {"premier_acces", true}});
      });
    }
    // Attached at set-up, so the first basculer_partage_wifi in a test turns sharing on.
    partage().brancher(serveur, false);
  }
  // The controller belongs to the gate, so the reference is valid only while gate lives.
  wifi::Controleur& partage() { return gate->partage(); }
  // Uses EXPECT rather than ASSERT so the test keeps going after a failed command; the value
  // returned is then whatever the failed result held.
  json lancer(const std::string& commande, const json& args = json::object()) {
    auto r = gate->run(commande, args, session);
    EXPECT_TRUE(r.ok) << commande << ": " << r.error;
    return r.value;
  }
  // Scans only the latest 1000 entries, enough for these tests, and keeps the order
  // journal::latest returns.
  std::vector<journal::Entry> journal_de(const std::string& action) {
    std::vector<journal::Entry> out;
    for (auto& e : journal::latest(*t.store, 1000))
      if (e.action == action) out.push_back(e);
    return out;
  }

  // Declared first, so the store is destroyed after the host and the gate.
  testkit::TempStore t;
  ServeurScripte serveur;  // outlives the gate, whose controller lets go of it when destroyed
  std::unique_ptr<commandes::Gate> gate;
  std::string session;
};

}  // namespace

TEST_F(Partage, StartsWithTheStoreWithoutTrainingRecordsAndStops) {
  fiches::save_record(*t.store, "menus_repas", {{"id", "reel"}, {"plat_principal", "Ndolé"}}, "maman");
  // The trailing true saves a training record, which the snapshot checked below must leave out, so
  // only "reel" reaches the host.
  fiches::save_record(*t.store, "menus_repas", {{"id", "essai"}, {"plat_principal", "Attiéké"}}, "maman", true);
  json started = lancer("basculer_partage_wifi");
  EXPECT_EQ(started["message"], "Partage Wi-Fi local actif sur http://192.168.1.20:47820. Vos collaborateurs peuvent "
                                "scanner le QR Code ou ouvrir le lien d'invitation.");
  EXPECT_EQ(started["etat"]["actif"], true);
  EXPECT_EQ(partage().url_base(), "http://192.168.1.20:47820");
  // The single snapshot comes from demarrer; no publish has run yet.
  ASSERT_EQ(serveur.publies.size(), 1u);
  const json& tables = serveur.publies[0]["tables"];
  ASSERT_EQ(tables["menus_repas"].size(), 1u);
  EXPECT_EQ(tables["menus_repas"][0]["id"], "reel");
  // The owner plus the three fixture accounts, with their PIN hashes, since the host checks device
  // logins itself.
  EXPECT_EQ(serveur.publies[0]["comptes"].size(), 4u);
  EXPECT_TRUE(serveur.publies[0]["comptes"][0].contains("pin_hash_hex"));
  ASSERT_EQ(journal_de("DEMARRAGE_WIFI_LOCAL").size(), 1u);
  EXPECT_EQ(journal_de("DEMARRAGE_WIFI_LOCAL")[0].cible, "http://192.168.1.20:47820");

  // The same command toggles, so a second call stops sharing.
  json stopped = lancer("basculer_partage_wifi");
  EXPECT_EQ(stopped["message"], "Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.");
  EXPECT_EQ(stopped["etat"]["actif"], false);
  EXPECT_EQ(stopped["etat"]["url_base"], "");
  EXPECT_EQ(journal_de("ARRET_WIFI_LOCAL")[0].details, "arrete");
  // With sharing off, a cycle reports that it did nothing.
  EXPECT_FALSE(partage().cycle()) << "no cycle once sharing is off";

  // Sharing is off here, so the toggle tries to start and the host's refusal comes back behind the
  // controller's own prefix, leaving sharing off.
  serveur.refus = "Port 47820 occupé.";
  auto refused = gate->run("basculer_partage_wifi", json::object(), session);
  EXPECT_EQ(refused.error, "Impossible de basculer le serveur Wi-Fi local : Port 47820 occupé.");
  EXPECT_EQ(partage().etat()["actif"], false);
}

// The program stopped (a power cut, or simply closed) while sharing was on: at the next start it is
// on again before anyone unlocks, on the port the phones knew, and the journal says so.
TEST_F(Partage, SharingThatWasOnStartsAgainWithTheProgram) {
  // The host reports it opened on 47823; the restarts below must ask for that port again, not for
  // the first one.
  serveur.port = 47823;  // 47820 was taken at the first start
  lancer("basculer_partage_wifi");
  {
    // Declared before relance so the restarted gate is destroyed first and lets go of this host
    // while it still exists.
    ServeurScripte apres;
    apres.port = 47823;
    // A second gate on the same store stands in for the program starting again.
    auto relance = commandes::core_gate(*t.store);
    relance->partage().brancher(apres, false);
    EXPECT_TRUE(apres.actif);
    EXPECT_EQ(apres.port_demande, 47823);
    ASSERT_EQ(apres.publies.size(), 1u) << "the household's snapshot, before any unlock";
    const auto repris = journal_de("REPRISE_WIFI_LOCAL");
    ASSERT_EQ(repris.size(), 1u);
    // No one is logged in at start-up, so the resume is journalled under the system user.
    EXPECT_EQ(repris[0].utilisateur, "systeme");
    EXPECT_EQ(repris[0].cible, "http://192.168.1.20:47823");
    const json etat = relance->partage().etat();
    EXPECT_EQ(etat["actif"], true);
    EXPECT_EQ(etat["reprise"]["ok"], true);
    EXPECT_EQ(etat["reprise"]["message"], "Partage Wi-Fi local repris au démarrage du programme sur http://192.168.1.20:47823.");
    EXPECT_TRUE(relance->partage().cycle()) << "the cycle runs as it did";
  }
  {
    // The same restart with a host that refuses the port: sharing stays off and the reason is kept
    // in etat for the owner to read.
    ServeurScripte occupe;
    occupe.refus = "Port 47823 occupé.";
    auto relance = commandes::core_gate(*t.store);
    relance->partage().brancher(occupe, false);
    const json etat = relance->partage().etat();
    EXPECT_EQ(etat["actif"], false);
    EXPECT_EQ(etat["reprise"]["ok"], false);
    EXPECT_EQ(etat["reprise"]["message"], "Le partage Wi-Fi local n'a pas pu reprendre au démarrage : Port 47823 occupé.");
  }
  // Turned off by the owner: it stays off.
  lancer("basculer_partage_wifi");
  ServeurScripte eteint;
  auto relance = commandes::core_gate(*t.store);
  relance->partage().brancher(eteint, false);
  EXPECT_FALSE(eteint.actif);
  EXPECT_TRUE(relance->partage().etat()["reprise"].is_null());
  // Still one entry: the refused resume above added none, and this restart adds none.
  EXPECT_EQ(journal_de("REPRISE_WIFI_LOCAL").size(), 1u);
}

TEST_F(Partage, AppliesDeviceWritesOnceAsTheirAuthorsWhileThePrincipalIsLocked) {
  lancer("basculer_partage_wifi");
  // Locks the principal's session; device writes must still be applied without it.
  ASSERT_TRUE(gate->run("verrouiller", json::object(), session).ok);
  // The host numbers these 1 to 5. Only the first is applied: its upper-case author is matched to
  // the operator account and journalled in lower case. The reader, the unknown author, the
  // operator's delete and the unknown type are each refused.
  serveur.mutations = {upsert("op-1", "m1", "Poulet DG", "AWA"), upsert("op-z", "m2", "Foufou", "zoe"),
                    upsert("op-x", "m3", "Riz", "inconnu"), suppression("op-d0", "m1", "awa"),
                    json{{"type", "autre"}}};
  ASSERT_TRUE(partage().cycle());
  auto m1 = store::read_record(*t.store, "menus_repas", "m1");
  ASSERT_TRUE(m1);
  EXPECT_EQ((*m1)["plat_principal"], "Poulet DG");
  // The device claimed version 3, but a first save in the store gives 1.
  EXPECT_EQ((*m1)["version_enregistrement"], 1) << "the principal's own versioning";
  EXPECT_FALSE(store::read_record(*t.store, "menus_repas", "m2")) << "a reader writes nothing";
  EXPECT_FALSE(store::read_record(*t.store, "menus_repas", "m3")) << "an account the store does not know";
  auto created = journal_de("CREATION");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].utilisateur, "awa");
  EXPECT_TRUE(journal_de("SUPPRESSION_GROUPEE").empty()) << "an operator deletes nothing";
  EXPECT_EQ(partage().etat()["ecritures_appareils"], 1);
  // What the store will never take is journalled with its reason, listed for the Team screen, and
  // not tried again: the host may forget all five.
  std::map<std::string, std::string> refus;
  // Keyed by target; the unknown type has no table or id, so its target is a single space and its
  // author is given as appareil.
  for (const auto& e : journal_de("ECRITURE_APPAREIL_REFUSEE")) refus[e.cible] = e.utilisateur + " : " + e.details;
  EXPECT_EQ(refus, (std::map<std::string, std::string>{
                       {"menus_repas m2", "zoe : Rôle Lecteur : accès strictement en lecture seule."},
                       {"menus_repas m3", "inconnu : Compte collaborateur introuvable."},
                       {"menus_repas m1", "awa : Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
                       {" ", "appareil : Type de mutation inconnu."}}));
  EXPECT_EQ(partage().etat()["ecritures_refusees"].size(), 4u);
  EXPECT_EQ(partage().etat()["ecritures_refusees"][0]["raison"], "Type de mutation inconnu.") << "newest first";
  // Refused writes are confirmed as well, since they are journalled and will never be retried;
  // nothing waits.
  EXPECT_EQ(serveur.confirmes, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(partage().etat()["en_attente"], 0);

  // Pulled again (the host lost track after an error): nothing changes the second time.
  serveur.mutations = {upsert("op-1", "m1", "Poulet DG", "awa")};
  partage().cycle();
  EXPECT_EQ((*store::read_record(*t.store, "menus_repas", "m1"))["version_enregistrement"], 1);
  EXPECT_EQ(journal_de("CREATION").size(), 1u);

  // The same delete twice in one batch: the record goes once, with one journal entry and one
  // tombstone naming the manager.
  serveur.mutations = {suppression("op-d1", "m1", "kofi"), suppression("op-d1", "m1", "kofi")};
  partage().cycle();
  EXPECT_FALSE(store::read_record(*t.store, "menus_repas", "m1"));
  auto deleted = journal_de("SUPPRESSION_GROUPEE");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].utilisateur, "kofi");
  auto marker = store::read_tombstones(*t.store);
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(marker[0]["deleted_by"], "kofi");
}

// A power cut between the store's commit and the host queue's confirmation brings the same writes
// back at the next start, possibly after the owner changed those records on the PC.
TEST_F(Partage, WritesPulledAgainAfterLaterChangesChangeNothing) {
  lancer("basculer_partage_wifi");
  // The device creates m1 and m2, then the manager deletes m2.
  serveur.mutations = {upsert("op-1", "m1", "Poulet DG", "awa"), upsert("op-2", "m2", "Foufou", "awa"),
                    suppression("op-d2", "m2", "kofi")};
  partage().cycle();
  // The owner then edits m1 and recreates m2 on the PC, so a replay that acted again would either
  // overwrite these values or delete the new m2.
  lancer("enregistrer", {{"table", "menus_repas"}, {"enregistrement", {{"id", "m1"}, {"plat_principal", "Ndolé"}}}});
  lancer("enregistrer", {{"table", "menus_repas"}, {"enregistrement", {{"id", "m2"}, {"plat_principal", "Pondu"}}}});
  // Full store state, compared whole after the replay.
  const json before = testkit::store_state(*t.store);

  serveur.mutations = {upsert("op-1", "m1", "Poulet DG", "awa"), upsert("op-2", "m2", "Foufou", "awa"),
                    suppression("op-d2", "m2", "kofi")};
  partage().cycle();
  EXPECT_EQ(testkit::store_state(*t.store), before) << "the owner's later changes stand, nothing journalled";
  // A replayed write is neither applied nor refused, so nothing is listed for the Team screen.
  EXPECT_TRUE(partage().etat()["ecritures_refusees"].empty());
  EXPECT_EQ(partage().etat()["en_attente"], 0);
}

TEST_F(Partage, AWriteThatFailsIsKeptAndTriedFirstInTheNextCycle) {
  lancer("basculer_partage_wifi");
  const auto publies = serveur.publies.size();
  // The trigger aborts inserts of id m1 only, standing in for a store that refuses that record for
  // a while.
  t.store->write([](store::Database& db) {
    db.exec("CREATE TRIGGER refus BEFORE INSERT ON menus_repas WHEN NEW.id = 'm1' "
            "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  });
  // op-1 fails and op-2, a later write of the same record, is held behind it, so two wait; op-3 on
  // m9 is applied in the same cycle.
  serveur.mutations = {upsert("op-1", "m1", "Poulet DG", "awa"), upsert("op-2", "m1", "Poulet braisé", "awa"),
                    upsert("op-3", "m9", "Saka-saka", "awa")};
  partage().cycle();
  EXPECT_FALSE(store::read_record(*t.store, "menus_repas", "m1"));
  EXPECT_TRUE(store::read_record(*t.store, "menus_repas", "m9")) << "another record is not held back";
  EXPECT_EQ(partage().etat()["en_attente"], 2);
  // No full snapshot while writes wait; the assertions further down also show no difference went
  // out in this cycle.
  EXPECT_EQ(serveur.publies.size(), publies) << "the host keeps its copy while writes wait";

  t.store->write([](store::Database& db) { db.exec("DROP TRIGGER refus"); });
  serveur.mutations = {upsert("op-4", "m1", "Poulet yassa", "awa")};
  // The two kept writes run before op-4, so m1 goes through three saves in order: the last value
  // wins and the version reaches 3.
  partage().cycle();
  auto m1 = store::read_record(*t.store, "menus_repas", "m1");
  ASSERT_TRUE(m1);
  EXPECT_EQ((*m1)["plat_principal"], "Poulet yassa") << "kept writes go first, the newer one last";
  EXPECT_EQ((*m1)["version_enregistrement"], 3);
  EXPECT_EQ(partage().etat()["en_attente"], 0);
  EXPECT_EQ(serveur.publies.size(), publies) << "what changed, not the whole snapshot";
  ASSERT_EQ(serveur.differences.size(), 1u);
  const json& menus = serveur.differences[0]["tables"]["menus_repas"];
  // m9 was applied in the first cycle but is handed over only now, together with m1.
  ASSERT_EQ(menus.size(), 2u) << "m1 and m9, the one applied while the others waited";
  EXPECT_EQ(menus[0]["id"], "m1");
  EXPECT_EQ(menus[0]["plat_principal"], "Poulet yassa");
  EXPECT_EQ(menus[1]["id"], "m9");
}

TEST_F(Partage, GuardKeepsCyclesApartAndPublishesOnlyAfterAChange) {
  lancer("basculer_partage_wifi");
  // Without this first cycle, the journal entry from the start would count as a change below.
  partage().cycle();  // hands over the start's own journal entry
  const auto publies = serveur.publies.size();
  bool inner = true;
  // Re-enters the controller from inside a pull; the guard must refuse the nested cycle rather
  // than run it.
  serveur.pendant_tirage = [&] { inner = partage().cycle(); };
  EXPECT_TRUE(partage().cycle());
  EXPECT_FALSE(inner) << "a cycle never starts while another runs";
  serveur.pendant_tirage = nullptr;
  EXPECT_EQ(serveur.publies.size(), publies) << "nothing changed, nothing handed over";
  EXPECT_TRUE(serveur.differences.empty());

  // No id is given, so a new record is created; the next cycle must hand over just that record as
  // a difference, not a new snapshot.
  fiches::save_record(*t.store, "menus_repas", {{"plat_principal", "Thiéboudienne"}}, "maman");
  partage().cycle();
  EXPECT_EQ(serveur.publies.size(), publies);
  ASSERT_EQ(serveur.differences.size(), 1u);
  EXPECT_EQ(serveur.differences.back()["tables"]["menus_repas"].size(), 1u);
  EXPECT_EQ(serveur.differences.back().size(), 1u) << "the record alone: " << serveur.differences.back().dump();
  // Nothing changed since the last difference, so none is sent.
  partage().cycle();
  EXPECT_EQ(serveur.differences.size(), 1u) << "handed over once";
}

// After a cycle, the host holds the store's version of every record a device wrote: the principal's
// own versioning where the write was applied, the record as stored where it was refused.
TEST_F(Partage, TheHostIsHandedTheStoredVersionOfWhatDevicesWrote) {
  fiches::save_record(*t.store, "menus_repas", {{"id", "a"}, {"plat_principal", "Ndolé"}}, "maman");
  fiches::save_record(*t.store, "menus_repas", {{"id", "b"}, {"plat_principal", "Mafé"}}, "maman");
  lancer("basculer_partage_wifi");
  // Three outcomes in one cycle: an applied creation (m1), a creation refused for a reader (m2),
  // and a delete refused for an operator on the owner's record a.
  serveur.mutations = {upsert("op-1", "m1", "Poulet DG", "awa"), upsert("op-z", "m2", "Foufou", "zoe"),
                       suppression("op-d", "a", "awa")};
  partage().cycle();
  ASSERT_EQ(serveur.differences.size(), 1u);
  const json& d = serveur.differences[0];
  std::map<std::string, json> ecrits;
  for (const json& r : d["tables"]["menus_repas"]) ecrits[r["id"]] = r;
  ASSERT_EQ(ecrits.size(), 2u) << d.dump();
  // The host gets the stored row with the store's version, not the 3 the device sent.
  EXPECT_EQ(ecrits["m1"]["version_enregistrement"], 1) << "applied, as the store numbered it";
  EXPECT_EQ(ecrits["a"]["plat_principal"], "Ndolé") << "a refused delete: the record comes back";
  // m2 never reached the store, so the host is told to remove the copy it showed.
  EXPECT_EQ(d["retires"], json::array({{{"table", "menus_repas"}, {"id", "m2"}}})) << "a refused creation goes";
  // No delete was applied, so no tombstone is handed over.
  EXPECT_FALSE(d.contains("tombstones_ajoutes"));
  EXPECT_TRUE(d.contains("comptes") && d.contains("invitations")) << "the host's own copies, set straight";
}

// Writes that land while a difference is being handed over are in the next one, none lost.
TEST_F(Partage, WritesDuringAPublishGoInTheNextDifference) {
  lancer("basculer_partage_wifi");
  // Saved before the first cycle, so the first difference holds exactly this record.
  fiches::save_record(*t.store, "menus_repas", {{"id", "avant"}, {"plat_principal", "Ndolé"}}, "maman");
  bool une_fois = false;
  // std::exchange makes the hook act on the first publish only; later publishes find une_fois
  // already true.
  serveur.pendant_publication = [&] {
    if (std::exchange(une_fois, true)) return;
    fiches::save_record(*t.store, "menus_repas", {{"id", "pendant"}, {"plat_principal", "Mafé"}}, "maman");
    serveur.accepter(upsert("op-p", "m-appareil", "Riz gras", "awa"));
  };
  partage().cycle();
  ASSERT_EQ(serveur.differences.size(), 1u);
  // Only "avant": what the hook wrote during the publish is not in it.
  EXPECT_EQ(serveur.differences[0]["tables"]["menus_repas"].size(), 1u);
  partage().cycle();
  ASSERT_EQ(serveur.differences.size(), 2u);
  std::vector<std::string> ids;
  for (const json& r : serveur.differences[1]["tables"]["menus_repas"]) ids.push_back(r["id"]);
  // Sorted because the order of the two records in the difference is not asserted.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"m-appareil", "pendant"}));
  EXPECT_TRUE(store::read_record(*t.store, "menus_repas", "m-appareil"));
}

TEST_F(Partage, TakesBackFirstAccessCredentialsAndInvitationStatesOnly) {
  lancer("basculer_partage_wifi");
  // Three stored invitations: two active and one cancelled.
  store::write_setting(*t.store, store::KeyValueTable::meta, "invitations_equipe",
                       json::array({{{"code", "111111"}, {"statut", "active"}}, {{"code", "222222"}, {"statut", "annulee"}},
                                    {{"code", "333333"}, {"statut", "active"}}}));
  auto premier_acces = [](const char* compte_id) {
    return json{{"type", "premier_acces"}, {"compte_id", compte_id}, {"role", "proprietaire"},
                {"sel_hex", "0123"}, {"pin_hash_hex", "abcd"}, {"mot_de_passe_hash_hex", "ef01"}};
  };
  auto invitation = [](const char* code, const char* statut) {
    return json{{"type", "invitation"}, {"code", code}, {"statut", statut}};
  };
  // Numbered 1 to 5 by the host: credentials for a known and an unknown account, a consumed
  // invitation, a reservation of the cancelled one, and an invitation the store does not have.
  serveur.mutations = {premier_acces("id-awa"), premier_acces("id-neuf"), invitation("111111", "consommee"),
                    invitation("222222", "reservee"), invitation("999999", "active")};
  // The store refuses them for a while: they wait, unconfirmed, and nothing of them is lost.
  t.store->write([](store::Database& db) {
    // Every update or insert on meta now aborts.
    db.exec("CREATE TRIGGER refus BEFORE UPDATE ON meta BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    db.exec("CREATE TRIGGER refus_ajout BEFORE INSERT ON meta BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  });
  partage().cycle();
  EXPECT_EQ(partage().etat()["en_attente"], 1);
  // Only seq 3, the consumed invitation, fails to store and stays pending; the other four are
  // confirmed, so 3 is missing from the list.
  EXPECT_EQ(serveur.confirmes, (std::vector<std::uint64_t>{1, 2, 4, 5})) << "only what is stored leaves the host's file";
  t.store->write([](store::Database& db) { db.exec("DROP TRIGGER refus; DROP TRIGGER refus_ajout"); });
  partage().cycle();
  // Confirmed once the store takes it on the next cycle.
  EXPECT_EQ(serveur.confirmes.back(), 3u);
  EXPECT_EQ(partage().etat()["en_attente"], 0);
  auto comptes = t.store->read([](store::Database& db) { return comptes::read_accounts(db); });
  // The credentials for the unknown account were dropped, not turned into a new account.
  ASSERT_EQ(comptes.size(), 4u) << "the host adds no account";
  auto awa = comptes::find_by_identifiant(comptes, "awa");
  EXPECT_EQ((*awa)["pin_hash_hex"], "abcd");
  EXPECT_EQ((*awa)["sel_hex"], "0123");
  // Taking the device's credentials clears the first-access flag.
  EXPECT_EQ((*awa)["premier_acces"], false);
  EXPECT_EQ((*awa)["role"], "operateur") << "the role stays the principal's";
  auto invitations = store::read_setting(*t.store, store::KeyValueTable::meta, "invitations_equipe");
  EXPECT_EQ((*invitations)[0]["statut"], "consommee");
  // The host's reservation does not reopen an invitation the principal cancelled.
  EXPECT_EQ((*invitations)[1]["statut"], "annulee") << "a cancelled invitation stays cancelled";
  EXPECT_EQ((*invitations)[2]["statut"], "active") << "an invitation the host did not have is kept";
  EXPECT_EQ(invitations->size(), 3u);
}

// The owner revokes an operator while a cycle is handing over a long snapshot; the operator's write,
// accepted by the host a moment before, is neither pulled by that cycle nor dropped by the next.
TEST_F(Partage, ARevocationDuringAPublishTakesInTheAuthorsAcceptedWrite) {
  lancer("basculer_partage_wifi");
  // A connected device of the operator; its 64-character token is what the revocation must hand to
  // the host.
  serveur.sessions = json::array({{{"token", std::string(64, 'a')}, {"compte_id", "id-awa"}, {"identifiant", "awa"},
                                {"device_label", "Tecno"}}});
  // A change for the first cycle to publish, so the hook below runs.
  fiches::save_record(*t.store, "menus_repas", {{"plat_principal", "Thiéboudienne"}}, "maman");
  std::promise<void> publie;
  std::promise<void> revoque;
  bool une_fois = false;
  // On the first publish only, the host accepts a write from the operator, tells the test the
  // publish has begun, then holds the publish until the revocation is stored.
  serveur.pendant_publication = [&] {
    if (std::exchange(une_fois, true)) return;
    serveur.accepter(upsert("op-tard", "m-tard", "Poulet yassa", "awa"));
    publie.set_value();
    // The publish lasts until the owner's revocation is stored (or 10 s, should the revocation wait on it).
    revoque.get_future().wait_for(std::chrono::seconds(10));
  };
  // The cycle runs on its own thread so the revocation can be sent while it is blocked in the
  // publish.
  std::thread cycle([&] { partage().cycle(); });
  // The revocation must start only after the host has accepted the operator's write.
  publie.get_future().wait();
  std::thread proprietaire([&] {
    auto r = gate->run("revoquer_collaborateur", {{"id", "id-awa"}}, session);
    EXPECT_TRUE(r.ok) << r.error;
  });
  // Polls for up to ten seconds (1000 × 10 ms) until the revocation is journalled.
  for (int i = 0; i < 1000 && journal_de("REVOCATION_COLLAB").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Releases the publish so the cycle thread can finish and both threads can be joined.
  revoque.set_value();
  proprietaire.join();
  cycle.join();

  auto tard = store::read_record(*t.store, "menus_repas", "m-tard");
  ASSERT_TRUE(tard) << "the write the host acknowledged reached the store";
  EXPECT_EQ((*tard)["plat_principal"], "Poulet yassa");
  auto creations = journal_de("CREATION");
  auto par_awa = std::count_if(creations.begin(), creations.end(), [](const auto& e) { return e.utilisateur == "awa"; });
  // Exactly one creation by the operator: the write the host accepted before the revocation,
  // applied as its author.
  EXPECT_EQ(par_awa, 1) << "applied as its author";
  EXPECT_EQ(serveur.revoquees, std::vector<std::string>{std::string(64, 'a')}) << "the account's devices stopped first";
  auto awa = t.store->read([](store::Database& db) { return comptes::read_account(db, "id-awa"); });
  EXPECT_EQ((*awa)["actif"], false);

  // A write of the revoked account that still comes is journalled with its reason, never dropped.
  serveur.accepter(upsert("op-apres", "m-apres", "Riz gras", "awa"));
  partage().cycle();
  EXPECT_FALSE(store::read_record(*t.store, "menus_repas", "m-apres"));
  auto refus = journal_de("ECRITURE_APPAREIL_REFUSEE");
  ASSERT_EQ(refus.size(), 1u);
  EXPECT_EQ(refus[0].details, "Ce compte a été révoqué par le Propriétaire.");
  EXPECT_EQ(partage().etat()["ecritures_refusees"][0]["cible"], "menus_repas m-apres");
}

// What the host kept in its queue file from the last run is applied when the controller attaches,
// sharing on or off, and confirmed; the principal may be locked.
TEST(PartageReprise, AppliesWhatTheHostKeptWhenAttached) {
  testkit::TempStore t;
  auto gate = commandes::core_gate(*t.store);
  ASSERT_TRUE(gate->run("creer_proprietaire", {{"identifiant", "maman"}, {"pin", "246810"}, {"structure", json::object()}}, "").ok);
  t.store->write([&](store::Database& db) {
    comptes::write_account(db, {{"id", "id-kofi"}, {"identifiant", "kofi"}, {"nom_complet", "Kofi"}, {"role", "gestionnaire"},
                                {"sel_hex", "00ff"}, {"pin_hash_hex", "aa"}, {"actif", true}});
  });
  // Declared after gate, so it would be destroyed before the gate at scope exit; the reset at the
  // end reverses that order.
  ServeurScripte serveur;
  // Present in the host's queue before attaching: m1 is created then deleted by the manager, and
  // m2 is created.
  serveur.mutations = {upsert("op-1", "m1", "Ndolé", "kofi"), suppression("op-2", "m1", "kofi"),
                    upsert("op-3", "m2", "Mafé", "kofi")};
  // Attaching alone applies the queue, with sharing off and no session open.
  gate->partage().brancher(serveur, false);
  EXPECT_FALSE(store::read_record(*t.store, "menus_repas", "m1"));
  EXPECT_TRUE(store::read_record(*t.store, "menus_repas", "m2"));
  // All three are confirmed, including the create and delete of m1 that left no record behind.
  EXPECT_EQ(serveur.confirmes, (std::vector<std::uint64_t>{1, 2, 3}));
  gate.reset();  // before the host it is attached to
}

TEST_F(Partage, RevokesADeviceByItsHandle) {
  lancer("basculer_partage_wifi");
  const std::string poignee(64, 'c');
  // The token is what etat_partage_wifi must turn into a handle and never show.
  serveur.sessions = json::array({{{"token", poignee}, {"compte_id", "id-awa"}, {"identifiant", "awa"},
                                {"nom_complet", "Awa"}, {"role", "operateur"}, {"device_label", "Tecno Spark"},
                                {"derniere_activite_ms", 1795508130123}}});
  json e = lancer("etat_partage_wifi");
  ASSERT_EQ(e["sessions"].size(), 1u);
  EXPECT_EQ(e["sessions"][0]["poignee"], poignee);
  EXPECT_FALSE(e["sessions"][0].contains("token"));
  json r = lancer("revoquer_appareil_wifi", {{"poignee", poignee}});
  // The device is named by the account's identifiant and its label.
  EXPECT_EQ(r["message"], "Appareil « awa (Tecno Spark) » déconnecté et révoqué immédiatement.");
  EXPECT_EQ(serveur.revoquees, std::vector<std::string>{poignee});
  auto entry = journal_de("REVOCATION_APPAREIL_WIFI");
  ASSERT_EQ(entry.size(), 1u);
  EXPECT_EQ(entry[0].cible, "awa (Tecno Spark)");
  // The journal keeps only the first ten characters of the handle.
  EXPECT_EQ(entry[0].details, "cccccccccc");
  // An unknown handle is refused with this message.
  EXPECT_EQ(gate->run("revoquer_appareil_wifi", {{"poignee", "inconnue"}}, session).error,
            "Cet appareil n'est plus connecté.");
}

// With no host attached, the toggle succeeds but starts nothing and only returns an explanation.
TEST(PartageSansServeur, ToggleOnlyExplains) {
  testkit::TempStore t;
  auto gate = commandes::core_gate(*t.store);
  auto owner = gate->run("creer_proprietaire", {{"identifiant", "maman"}, {"pin", "246810"}, {"structure", json::object()}}, "");
  auto r = gate->run("basculer_partage_wifi", json::object(), owner.value["session"]);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value["message"], wifi::kMessageSansServeur);
  EXPECT_EQ(r.value["etat"]["natif"], false);
  // The state still reports port 47820 though nothing listens.
  EXPECT_EQ(r.value["etat"]["port"], 47820);
}

// The screens of the shell, one builder per entry of the screen map (ecrans.ts). A screen that
// catalogue/roles.json guards is built only for a role, and a device, allowed to open it.
import type { ComponentChildren } from 'preact';
import type { DefinitionModule } from '../core/catalogue';
import { commande } from '../data/commandes';
import { EcranFormation } from '../formation/EcranFormation';
import { exporterTitre } from '../formation/exportTitre';
import { structureDepuis } from '../lib/montant';
import { libelleRole, type Permissions } from '../security/permissions';
import type { Compte } from '../security/session';
import { BoutonsSauvegarde } from '../sync/BoutonsSauvegarde';
import { SauvegardeAuto } from '../sync/SauvegardeAuto';
import { EcranEquipe } from '../equipe/EcranEquipe';
import { ModaleConflitsSync } from '../sync/ModaleConflitsSync';
import { EcranAide } from '../aide/EcranAide';
import { EcranAPropos } from '../aide/EcranAPropos';
import { EcranModule } from '../workspace/EcranModule';
import type { useDisposition } from './disposition';
import { EcranJournal, type EntreeJournal, type Verification } from './EcranJournal';
import type { IdEcran } from './ecrans';
import { navigationRefusee } from './navigation';
import { EcranParametres, type Resultat } from './parametres/EcranParametres';
import { messageEffaces, messageGeneres } from './parametres/profil';
import { TableauDeBord } from './TableauDeBord';
import type { Appareil } from './useAppareil';
import type { useApparence } from './useApparence';
import type { Conflits } from './useConflits';
import type { Navigation } from './useNavigation';
import type { Session } from './useSession';
import type { SuiviDonnees } from './useSuiviDonnees';

/** Everything a screen is built from: the shell's hooks, for one open session. */
export interface ContexteEcrans {
  compte: Compte;
  permissions: Permissions;
  /** The modules open to the account (modulesAutorises). */
  modules: readonly DefinitionModule[];
  appareil: Appareil;
  session: Session;
  navigation: Navigation;
  suivi: SuiviDonnees;
  apparence: ReturnType<typeof useApparence>;
  conflits: Conflits;
  disposition: ReturnType<typeof useDisposition>;
}

/** Runs a core command and turns its answer or its refusal into the message of a screen. */
async function resultat<T>(appel: Promise<T>, message: (v: T) => string): Promise<Resultat> {
  try {
    return { ok: true, message: message(await appel) };
  } catch (e) {
    return { ok: false, message: e instanceof Error ? e.message : String(e) };
  }
}

const chargerExemples = (c: ContexteEcrans) => () =>
  resultat(commande.charger_exemples<number>(), (n) => {
    c.suivi.donneesChangees();
    return messageGeneres(n);
  });

const ECRANS: Record<IdEcran, (c: ContexteEcrans) => ComponentChildren> = {
  accueil: (c) => (
    <TableauDeBord
      structure={c.session.structure}
      compteurs={c.suivi.compteurs}
      nomComplet={c.compte.nom_complet}
      libelleRole={libelleRole(c.compte.role)}
      permissions={c.permissions}
      modules={c.modules}
      secondaire={c.appareil.source.secondaire}
      enLigne={c.appareil.wifi.etat?.enLigne}
      telephone={c.disposition.telephone}
      chargerExemples={chargerExemples(c)}
      aujourdhui={() => c.appareil.source.aujourdhui()}
      onOuvrirModule={c.navigation.ouvrirModule}
      onOuvrirAide={() => c.navigation.naviguer('aide')}
    />
  ),
  module: ({ navigation, session, appareil, compte, permissions, modules, disposition, suivi }) => {
    // A module not open to the account is never shown, even when asked for by an old Back stack.
    const module = modules.find((m) => m.id === navigation.moduleSelectionne) ?? modules[0];
    if (!module) return <p class="tavrim-attenue">Aucun module n'est ouvert à votre compte.</p>;
    return (
      <EcranModule
        key={`${module.id}-${navigation.formation}-${navigation.ouverture}`}
        module={module}
        source={appareil.source}
        identifiant={compte.identifiant}
        permissions={permissions}
        structure={session.structure}
        devise={session.structure.devise}
        formation={navigation.formation}
        telephone={disposition.telephone}
        onVue={navigation.setVueModule}
        onFormulaireModifie={navigation.setFormulaireModifie}
        onDonneesChangees={suivi.donneesChangees}
        ecrituresExternes={suivi.ecrituresExternes}
        onDemarrerFormation={navigation.demarrerFormation}
        ouverture={navigation.ouvertureModule}
      />
    );
  },
  formation: ({ compte, modules, appareil, navigation }) => (
    <EcranFormation
      key={compte.id}
      modules={modules}
      source={appareil.sourceFormation}
      apprenant={compte.nom_complet || compte.identifiant}
      exporter={(demande) => exporterTitre(demande)}
      onEntrainer={(id) => {
        navigation.demarrerFormation();
        navigation.ouvrirModule(id);
      }}
    />
  ),
  parametres: (c) => (
    <EcranParametres
      structure={c.session.structure}
      telephone={c.disposition.telephone}
      affichage={c.apparence.affichage}
      enregistrerStructure={(profil, message) =>
        resultat(commande.enregistrer_structure({ structure: profil }), () => {
          c.session.setStructure(profil);
          c.suivi.donneesChangees();
          return message;
        })
      }
      onAffichage={c.apparence.changerAffichage}
      genererExemples={chargerExemples(c)}
      effacerExemples={() =>
        resultat(commande.effacer_exemples<number>(), (n) => {
          c.suivi.donneesChangees();
          return messageEffaces(n);
        })
      }
      sauvegardes={
        <>
          <BoutonsSauvegarde
            onRestauree={(s) => {
              // The profile in use becomes the default one overlaid with what the backup held.
              if (s) c.session.setStructure(structureDepuis(s));
              c.suivi.donneesChangees();
            }}
          />
          <SauvegardeAuto />
        </>
      }
    />
  ),
  equipe: ({ conflits, suivi }) => (
    <EcranEquipe
      message={conflits.messageEquipe}
      onMessage={conflits.setMessageEquipe}
      onConflits={conflits.ajouter}
      onDonneesChangees={suivi.donneesChangees}
    />
  ),
  journal: () => (
    <EcranJournal
      recents={() => commande.journal_recents<EntreeJournal[]>({ n: 80 })}
      verifier={() => commande.verifier_journal<Verification>()}
    />
  ),
  // A fresh screen at every arrival, so that it opens on its general tab.
  aide: ({ navigation, modules }) => (
    <EcranAide
      key={navigation.ouverture}
      modules={modules}
      onOuvrirModule={navigation.ouvrirModule}
      onOuvrirFormation={() => navigation.naviguer('formation')}
    />
  ),
  apropos: () => <EcranAPropos />,
};

/** The screen the shell stands on, and the pending conflicts above it. */
export function EcranCourant({ contexte: c }: { contexte: ContexteEcrans }) {
  const { ecran } = c.navigation;
  const { conflits } = c;
  return (
    <>
      {!navigationRefusee(ecran, c.permissions, c.appareil.source.secondaire) && ECRANS[ecran](c)}
      {conflits.conflits.length > 0 && (
        <ModaleConflitsSync
          entrees={conflits.conflits}
          devise={c.session.structure.devise}
          onReporter={conflits.reporter}
          onResoudre={(entree, choix) => conflits.resoudre(entree, choix, c.appareil, c.suivi.donneesChangees)}
        />
      )}
    </>
  );
}

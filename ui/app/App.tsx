// The application: composes the device, the session, the navigation and the screens. Each concern
// lives in its hook (useAppareil, useSession, useSuiviDonnees, useNavigation, useApparence,
// useConflits) and the screens in Ecrans.tsx; this file only wires them together.
import { IDENTITE_APPLICATION } from '../lib/identite';
import { pontPresent } from '../lib/hote';
import { catalogueAutorise } from '../security/modules';
import { permissionsDuRole } from '../security/permissions';
import { RAISON_MANUELLE } from '../security/session';
import { BandeauWifi } from '../secondaire/BandeauWifi';
import { FaceRejoindre } from '../secondaire/FaceRejoindre';
import { useDisposition } from './disposition';
import { EcranCourant } from './Ecrans';
import { FaceAssistant, FaceVerrou } from './FacesAcces';
import { Shell } from './Shell';
import { useApparence } from './useApparence';
import { useAppareil } from './useAppareil';
import { useConflits } from './useConflits';
import { useNavigation } from './useNavigation';
import { useSession } from './useSession';
import { useSuiviDonnees } from './useSuiviDonnees';
import './shell.css';

export function App() {
  const conflits = useConflits();
  const appareil = useAppareil({ onConflits: conflits.ajouter, onOuverture: (c) => accueillir(c.id) });
  const { modeSecondaire, acces, wifi, source } = appareil;
  const session = useSession({
    appareil,
    recompter: () => suivi.recompter(),
    onOuverture: (c) => accueillir(c.id),
    onVerrou: () => navigation.fermerPanneaux(),
  });
  const { compte, verrouille, pret } = session;
  const suivi = useSuiviDonnees({
    source,
    partageSuivi: pret && compte !== null && !verrouille && !source.secondaire && pontPresent(),
    versionTables: appareil.versionTables,
  });
  const permissions = permissionsDuRole(compte?.role);
  // The modules open to the account: the only ones any menu, dashboard or screen offers.
  const modules = catalogueAutorise(compte);
  const navigation = useNavigation({ permissions, secondaire: source.secondaire, onAccueil: suivi.rafraichirCompteurs });
  const disposition = useDisposition();
  // Before anyone logs in (and while locked) the device's own choices apply.
  const apparence = useApparence(disposition.telephone, compte && !verrouille && compte.id ? compte.id : undefined);
  // Every opening of a session lands on the dashboard with an empty Back stack, in the account's theme.
  function accueillir(idCompte?: string) {
    apparence.themeDuCompte(idCompte);
    navigation.accueillir();
  }

  if (!pret) return <div class="tavrim-chargement">Chargement de {IDENTITE_APPLICATION.nom}...</div>;
  if (modeSecondaire && compte === null) return <FaceRejoindre info={appareil.infoHote} acces={acces} />;
  if (compte === null) return <FaceAssistant session={session} />;
  if (verrouille) return <FaceVerrou session={session} />;

  return (
    <Shell
      ecran={navigation.ecran}
      moduleSelectionne={navigation.moduleSelectionne}
      vueModule={navigation.vueModule}
      largeur={disposition.largeur}
      permissions={permissions}
      modules={modules}
      secondaire={source.secondaire}
      identifiant={compte.identifiant}
      onVerrouiller={() => (modeSecondaire ? void acces.deconnecter() : session.verrouiller(RAISON_MANUELLE))}
      theme={apparence.theme}
      formation={navigation.formation}
      panneauModules={navigation.panneauModules}
      panneauPlus={navigation.panneauPlus}
      barreRepliee={navigation.barreRepliee}
      gardeVisible={navigation.gardeVisible}
      clavierOuvert={disposition.clavierOuvert}
      onRetour={navigation.retour}
      onNaviguer={navigation.naviguer}
      onOuvrirModule={navigation.ouvrirModule}
      onBasculerModules={navigation.basculerModules}
      onBasculerPlus={navigation.basculerPlus}
      onFermerPanneaux={navigation.fermerPanneaux}
      onBasculerBarre={navigation.basculerBarre}
      onBasculerTheme={() => {
        apparence.basculerTheme();
        navigation.fermerPanneaux();
      }}
      onQuitterFormation={navigation.quitterFormation}
      onContinuerSaisie={navigation.continuerSaisie}
      onQuitterSansEnregistrer={navigation.quitterSansEnregistrer}
      bandeau={
        wifi.etat?.connecte && (
          <BandeauWifi
            etat={wifi.etat}
            message={appareil.messageWifi}
            onSynchroniser={() => {
              appareil.setMessageWifi('');
              return wifi.synchroniser();
            }}
            onDeconnexion={() => void acces.deconnecter()}
          />
        )
      }
    >
      <EcranCourant
        contexte={{ compte, permissions, modules, appareil, session, navigation, suivi, apparence, conflits, disposition }}
      />
    </Shell>
  );
}

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { IDENTITE_APPLICATION } from '../lib/identite';
import { CATALOGUE, trouverModule } from '../core/catalogue';
import { sourcePrincipale } from '../data/principal';
import type { SourceDonnees } from '../data/source';
import { commande } from '../data/commandes';
import { pontPresent, quandSessionPerdue } from '../lib/hote';
import { structureDepuis, structureParDefaut, type ProfilStructure } from '../lib/montant';
import { lireTheme, appliquerTheme, type Theme } from '../lib/theme';
import { appliquerAffichage, lireAffichage, type AffichageFormulaire } from '../lib/affichage';
import { libelleRole, permissionsDuRole } from '../security/permissions';
import { Assistant } from '../security/Assistant';
import { EcranVerrouillage } from '../security/EcranVerrouillage';
import { useVerrouAutomatique } from '../security/inactivite';
import {
  RAISON_ARRIERE_PLAN, RAISON_DEMARRAGE, RAISON_INACTIVITE, RAISON_MANUELLE, deciderDemarrage, fermerSession,
  retenirSession, type Compte, type SessionOuverte,
} from '../security/session';
import { EcranModule } from '../workspace/EcranModule';
import { EcranFormation } from '../formation/EcranFormation';
import { exporterTitre } from '../formation/exportTitre';
import { sourceFormationPrincipale } from '../formation/source';
import type { VueModule } from '../workspace/contexte';
import { calendrierOuvert } from '../workspace/saisie/calendrier';
import { useDisposition } from './disposition';
import type { IdEcran } from './ecrans';
import { cibleRetour, empiler, navigationRefusee, type Emplacement } from './navigation';
import { EcranJournal, type EntreeJournal, type Verification } from './EcranJournal';
import { EnteteReduite, Shell } from './Shell';
import { TableauDeBord } from './TableauDeBord';
import { BoutonsSauvegarde } from '../sync/BoutonsSauvegarde';
import { EcranEquipe } from '../sync/EcranEquipe';
import { ModaleConflitsSync } from '../sync/ModaleConflitsSync';
import type { EntreeConflit } from '../sync/conflits';
import { EcranParametres, type Resultat } from './parametres/EcranParametres';
import { EcranAide } from '../training/EcranAide';
import { EcranAPropos } from '../training/EcranAPropos';
import { messageEffaces, messageGeneres } from './parametres/profil';
import { creerClientSecondaire } from '../secondaire/client';
import { FaceRejoindre } from '../secondaire/FaceRejoindre';
import { apprenantDe, magasinAppareil, sourceFormationSecondaire } from '../secondaire/formation';
import { BandeauWifi } from '../secondaire/BandeauWifi';
import { sourceSecondaire } from '../secondaire/source';
import { useSessionSecondaire } from '../secondaire/useSessionSecondaire';
import { useAccesSecondaire, useDetectionSecondaire } from '../secondaire/useSecondaire';
import './shell.css';

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Runs a core command and turns its answer or its refusal into the message of a screen. */
async function resultat<T>(appel: Promise<T>, message: (v: T) => string): Promise<Resultat> {
  try {
    return { ok: true, message: message(await appel) };
  } catch (e) {
    return { ok: false, message: texteErreur(e) };
  }
}

export function App() {
  // Whether this page is a Secondary device is known before anything else starts.
  const infoHote = useDetectionSecondaire();
  const modeSecondaire = infoHote?.estSecondaire === true;
  const wifi = useSessionSecondaire(modeSecondaire, creerClientSecondaire, {
    onConflits: (entrees) => setConflits((avant) => [...avant, ...entrees]),
    onSessionPerdue: (message) => acces.sessionPerdue(message),
  });
  const acces = useAccesSecondaire(wifi, { onOuverture: (c) => accueillir(c.id) });
  const principale = useMemo(() => sourcePrincipale(), []);
  // A phone's training records and results stay in its own store, for the module screens and the course.
  const magasin = useMemo(() => (wifi.client ? magasinAppareil() : null), [wifi.client]);
  const sourceWifi = useMemo(
    () => (wifi.client && magasin ? sourceSecondaire(wifi.client, magasin) : null),
    [wifi.client, magasin],
  );
  const source: SourceDonnees = sourceWifi ?? principale;
  const sourceFormation = useMemo(
    () =>
      wifi.client && magasin
        ? sourceFormationSecondaire(() => apprenantDe(wifi.client?.etat().compte ?? null), magasin)
        : sourceFormationPrincipale(),
    [wifi.client, magasin],
  );
  const [messageWifi, setMessageWifi] = useState('');
  // A result line belongs to its session: the next login starts without it.
  const connecteWifi = wifi.etat?.connecte === true;
  useEffect(() => {
    if (!connecteWifi) setMessageWifi('');
  }, [connecteWifi]);
  const [pret, setPret] = useState(false);
  const [structureLocale, setStructure] = useState<ProfilStructure>(structureParDefaut);
  // Pending conflicts, oldest first: in memory only, the next import of the same package brings them back.
  const [conflits, setConflits] = useState<EntreeConflit[]>([]);
  const [messageEquipe, setMessageEquipe] = useState('');
  const reporterConflits = useCallback(() => setConflits([]), []);
  // Unknown (null) until the core answered: the dashboard offers samples only over a store known empty.
  const [compteurs, setCompteurs] = useState<Record<string, number> | null>(null);
  // The account of this window (none before set-up), every account for the Lock screen, and the lock.
  const [compteLocal, setCompte] = useState<Compte | null>(null);
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [verrouille, setVerrouille] = useState(false);
  const [raisonVerrou, setRaisonVerrou] = useState('');
  const ouvert = useRef(false);
  // On a Secondary device the account and the structure are the Wi-Fi host's.
  const compte = modeSecondaire ? acces.compte : compteLocal;
  const structure = modeSecondaire && wifi.etat ? wifi.etat.structure : structureLocale;
  const horlogeActivite = useRef(Date.now());
  const [ecran, setEcran] = useState<IdEcran>('accueil');
  const [moduleSelectionne, setModuleSelectionne] = useState('module1');
  const [vueModule, setVueModule] = useState<VueModule>('liste');
  const [formulaireModifie, setFormulaireModifie] = useState(false);
  const [navigationEnAttente, setNavigationEnAttente] = useState<(() => void) | null>(null);
  const [formation, setFormation] = useState(false);
  const [panneauModules, setPanneauModules] = useState(false);
  const [panneauPlus, setPanneauPlus] = useState(false);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [theme, setTheme] = useState<Theme>(() => lireTheme());
  const pile = useRef<Emplacement[]>([]);
  // Bumped by every Open module: the module screen starts again on its list, even for the module
  // already shown (its form or detail view must not outlive the shell's cleared flags).
  const [ouverture, setOuverture] = useState(0);
  const disposition = useDisposition();
  const permissions = permissionsDuRole(compte?.role);
  // Before anyone logs in (and while locked) the device's own choices apply.
  const idCompte = compte && !verrouille && compte.id ? compte.id : undefined;
  const [affichage, setAffichage] = useState<AffichageFormulaire>(() => lireAffichage(disposition.telephone));

  const compterMaintenant = useCallback(
    () => source.compter().then(setCompteurs, () => undefined),
    [source],
  );
  const rafraichirCompteurs = useCallback(() => {
    void compterMaintenant();
  }, [compterMaintenant]);
  // On a phone the counts follow the PC's tables as they arrive.
  const versionTables = wifi.etat?.tables ? wifi.etat.versionTables : null;
  useEffect(() => {
    if (versionTables !== null) rafraichirCompteurs();
  }, [versionTables, rafraichirCompteurs]);

  // Local Wi-Fi sharing: a change made here is handed to the devices without waiting for the next
  // cycle, and writes the devices made reload the counts and the open list.
  const [ecrituresAppareils, setEcrituresAppareils] = useState(0);
  const partageSuivi = pret && compte !== null && !verrouille && !source.secondaire && pontPresent();
  const donneesChangees = useCallback(() => {
    rafraichirCompteurs();
    if (partageSuivi) commande.tirer_partage_wifi().catch(() => undefined);
  }, [rafraichirCompteurs, partageSuivi]);
  useEffect(() => {
    if (!partageSuivi) return;
    let vu: number | null = null;
    const lire = () =>
      commande.activite_partage_wifi<{ actif: boolean; ecritures_appareils: number }>().then((a) => {
        if (vu !== null && a.ecritures_appareils !== vu) {
          setEcrituresAppareils(a.ecritures_appareils);
          rafraichirCompteurs();
        }
        vu = a.ecritures_appareils;
      }, () => undefined);
    void lire();
    const minuterie = setInterval(lire, 2000);
    return () => clearInterval(minuterie);
  }, [partageSuivi, rafraichirCompteurs]);

  // A session opens (set-up, unlock, or a reload inside a live session): its structure and counts are
  // read before the shell shows, so the dashboard never stands on counts it does not have yet.
  const ouvrirSession = async (c: Compte) => {
    horlogeActivite.current = Date.now();
    try {
      setStructure(structureDepuis(await commande.lire_structure()));
    } catch {
      /* the defaults stand */
    }
    setCompteurs(null);
    await compterMaintenant();
    accueillir(c.id);
    setCompte(c);
    setRaisonVerrou('');
    setVerrouille(false);
    ouvert.current = true;
  };

  // Every opening of a session lands on the dashboard with an empty Back stack, in the account's theme.
  const accueillir = (idCompte?: string) => {
    pile.current = [];
    setTheme(lireTheme(idCompte));
    setFormulaireModifie(false);
    setVueModule('liste');
    setNavigationEnAttente(null);
    setEcran('accueil');
    fermerPanneaux();
  };

  const verrouiller = (raison: string) => {
    if (!ouvert.current) return;
    ouvert.current = false;
    void fermerSession();
    setRaisonVerrou(raison);
    setVerrouille(true);
    fermerPanneaux();
    // The Lock screen lists the accounts as they are now.
    commande.comptes_publics<Compte[]>().then((liste) => liste?.length && setComptes(liste), () => undefined);
  };
  const verrouillerRef = useRef(verrouiller);
  verrouillerRef.current = verrouiller;

  // The core refused a command for want of a live session: this window locks.
  useEffect(() => {
    quandSessionPerdue((raison) => verrouillerRef.current(raison || RAISON_DEMARRAGE));
    return () => quandSessionPerdue(null);
  }, []);

  useVerrouAutomatique(compte !== null && !verrouille && pret && !modeSecondaire, horlogeActivite, (r) =>
    verrouiller(r === 'inactivite' ? RAISON_INACTIVITE : RAISON_ARRIERE_PLAN),
  );

  // A Secondary device keeps no household data: its start-up is the detection and the host's answer
  // to the token this tab kept.
  useEffect(() => {
    if (modeSecondaire && acces.pret) setPret(true);
  }, [modeSecondaire, acces.pret]);
  // Start-up: the assistant, the Lock screen or the shell, as the accounts and this window's session say.
  useEffect(() => {
    if (!infoHote || modeSecondaire) return;
    (async () => {
      if (!pontPresent()) {
        setComptes([]);
        setVerrouille(true);
        setRaisonVerrou("L'application de bureau n'est pas disponible.");
        setPret(true);
        return;
      }
      try {
        const d = await deciderDemarrage();
        if (d.face !== 'assistant') {
          setComptes(d.comptes);
          setCompte(d.compte);
        }
        if (d.face === 'verrou') {
          setRaisonVerrou(d.raison);
          setVerrouille(true);
        } else if (d.face === 'shell') {
          await ouvrirSession(d.compte);
        }
      } catch (e) {
        // The accounts could not be read: nothing opens, and the reason is shown.
        setComptes([]);
        setCompte({ id: '', identifiant: '', nom_complet: '', role: '', actif: false });
        setRaisonVerrou(e instanceof Error ? e.message : String(e));
        setVerrouille(true);
      }
      setPret(true);
    })();
  }, [infoHote]);

  // Applied with the drawing, so that an account never shows for a moment in another's theme.
  useLayoutEffect(() => appliquerTheme(theme, idCompte), [theme, idCompte]);
  // Each account keeps its own display settings, and each layout its own pair.
  useLayoutEffect(() => {
    setAffichage(appliquerAffichage(lireAffichage(disposition.telephone, idCompte), disposition.telephone, idCompte));
  }, [disposition.telephone, idCompte]);

  const fermerPanneaux = () => {
    setPanneauModules(false);
    setPanneauPlus(false);
  };
  const enHaut = () => window.scrollTo?.(0, 0);
  const emplacementCourant = (): Emplacement =>
    ecran === 'module' ? { ecran, module: moduleSelectionne } : { ecran };

  const allerA = (cible: IdEcran, reinitialiser: boolean) => {
    if (reinitialiser || cible === 'accueil') pile.current = [];
    else pile.current = empiler(pile.current, emplacementCourant(), { ecran: cible });
    setFormulaireModifie(false);
    setVueModule('liste');
    setEcran(cible);
    setOuverture((n) => n + 1);
    fermerPanneaux();
    enHaut();
    if (cible === 'accueil') rafraichirCompteurs();
  };

  const ouvrirModuleSansGarde = (id: string) => {
    pile.current = empiler(pile.current, emplacementCourant(), { ecran: 'module', module: id });
    setFormulaireModifie(false);
    setVueModule('liste');
    setModuleSelectionne(id);
    setEcran('module');
    setOuverture((n) => n + 1);
    fermerPanneaux();
    enHaut();
  };

  // Entering or leaving training mode shows the module's list again, from the other records.
  const changerFormation = (active: boolean) => {
    setFormulaireModifie(false);
    setVueModule('liste');
    setFormation(active);
  };

  // With unsaved changes in the record form, any move waits for the user's answer.
  const garder = (suite: () => void): boolean => {
    if (ecran === 'module' && formulaireModifie) {
      fermerPanneaux();
      setNavigationEnAttente(() => suite);
      return true;
    }
    return false;
  };

  const naviguer = (cible: IdEcran, reinitialiser = false) => {
    if (navigationRefusee(cible, permissions, source.secondaire)) return;
    const suite = () => allerA(cible, reinitialiser);
    if (!garder(suite)) suite();
  };

  const ouvrirModule = (id: string) => {
    if (!trouverModule(id)) return;
    const suite = () => ouvrirModuleSansGarde(id);
    if (!garder(suite)) suite();
  };

  const retour = () => {
    if (calendrierOuvert()) {
      window.dispatchEvent(new Event('tavrim-back-cal'));
      return;
    }
    if (navigationEnAttente) {
      setNavigationEnAttente(null);
      return;
    }
    if (panneauModules || panneauPlus) {
      fermerPanneaux();
      return;
    }
    const demande = new Event('tavrim-back-module', { cancelable: true });
    window.dispatchEvent(demande);
    if (demande.defaultPrevented) return;
    const suite = cibleRetour(pile.current, emplacementCourant());
    if (!suite) return;
    pile.current = suite.pile;
    if (suite.cible.module) setModuleSelectionne(suite.cible.module);
    setFormulaireModifie(false);
    setVueModule('liste');
    setEcran(suite.cible.ecran);
    if (suite.cible.ecran === 'accueil') rafraichirCompteurs();
  };

  // Every back button of the shell (and anything else) raises the same window event.
  const retourRef = useRef(retour);
  retourRef.current = retour;
  useEffect(() => {
    const ecouter = () => retourRef.current();
    window.addEventListener('tavrim-back', ecouter);
    return () => window.removeEventListener('tavrim-back', ecouter);
  }, []);

  if (!pret) return <div class="tavrim-chargement">Chargement de {IDENTITE_APPLICATION.nom}...</div>;

  const ouvrir = async (o: SessionOuverte) => {
    retenirSession(o);
    await ouvrirSession(o.compte);
  };

  if (modeSecondaire && compte === null) return <FaceRejoindre info={infoHote} acces={acces} />;

  if (compte === null)
    return (
      <div class="tavrim-shell">
        <EnteteReduite />
        <div class="tavrim-acces-page">
          <Assistant
            creerProprietaire={(identifiant, pin, profil) =>
              commande.creer_proprietaire<SessionOuverte>({ identifiant, pin, structure: profil })
            }
            onTermine={(o) => {
              setComptes([o.compte]);
              void ouvrir(o);
            }}
          />
        </div>
      </div>
    );

  if (verrouille)
    return (
      <div class="tavrim-shell">
        <EnteteReduite />
        <div class="tavrim-acces-page">
          <EcranVerrouillage
            key={comptes.map((c) => c.id).join()}
            comptes={comptes}
            raison={raisonVerrou}
            deverrouiller={(identifiant, pin) => commande.deverrouiller<SessionOuverte>({ identifiant, pin })}
            onDeverrouille={ouvrir}
          />
        </div>
      </div>
    );

  const module = trouverModule(moduleSelectionne) ?? CATALOGUE[0];
  const chargerExemples = () =>
    resultat(commande.charger_exemples<number>(), (n) => {
      donneesChangees();
      return messageGeneres(n);
    });
  return (
    <Shell
      ecran={ecran}
      moduleSelectionne={moduleSelectionne}
      vueModule={vueModule}
      largeur={disposition.largeur}
      permissions={permissions}
      secondaire={source.secondaire}
      identifiant={compte.identifiant}
      onVerrouiller={() => (modeSecondaire ? void acces.deconnecter() : verrouiller(RAISON_MANUELLE))}
      theme={theme}
      formation={formation}
      panneauModules={panneauModules}
      panneauPlus={panneauPlus}
      barreRepliee={barreRepliee}
      gardeVisible={navigationEnAttente !== null}
      clavierOuvert={disposition.clavierOuvert}
      onRetour={() => window.dispatchEvent(new Event('tavrim-back'))}
      onNaviguer={naviguer}
      onOuvrirModule={ouvrirModule}
      onBasculerModules={() => {
        setPanneauModules((o) => !o);
        setPanneauPlus(false);
      }}
      onBasculerPlus={() => {
        setPanneauPlus((o) => !o);
        setPanneauModules(false);
      }}
      onFermerPanneaux={fermerPanneaux}
      onBasculerBarre={() => setBarreRepliee((r) => !r)}
      onBasculerTheme={() => {
        setTheme((t) => (t === 'clair' ? 'sombre' : 'clair'));
        fermerPanneaux();
      }}
      onQuitterFormation={() => {
        const suite = () => changerFormation(false);
        if (!garder(suite)) suite();
      }}
      onContinuerSaisie={() => setNavigationEnAttente(null)}
      bandeau={
        wifi.etat?.connecte && (
          <BandeauWifi
            etat={wifi.etat}
            message={messageWifi}
            onSynchroniser={() => {
              setMessageWifi('');
              return wifi.synchroniser();
            }}
            onDeconnexion={() => void acces.deconnecter()}
          />
        )
      }
      onQuitterSansEnregistrer={() => {
        const suite = navigationEnAttente;
        setNavigationEnAttente(null);
        setFormulaireModifie(false);
        suite?.();
      }}
    >
      {ecran === 'accueil' && (
        <TableauDeBord
          structure={structure}
          compteurs={compteurs}
          nomComplet={compte.nom_complet}
          libelleRole={libelleRole(compte.role)}
          permissions={permissions}
          secondaire={source.secondaire}
          enLigne={wifi.etat?.enLigne}
          telephone={disposition.telephone}
          chargerExemples={chargerExemples}
          onOuvrirModule={ouvrirModule}
          onOuvrirAide={() => naviguer('aide')}
        />
      )}
      {ecran === 'module' && (
        <EcranModule
          key={`${module.id}-${formation}-${ouverture}`}
          module={module}
          source={source}
          identifiant={compte.identifiant}
          permissions={permissions}
          structure={structure}
          devise={structure.devise}
          formation={formation}
          telephone={disposition.telephone}
          onVue={setVueModule}
          onFormulaireModifie={setFormulaireModifie}
          onDonneesChangees={donneesChangees}
          ecrituresExternes={source.secondaire ? (versionTables ?? 0) : ecrituresAppareils}
          onDemarrerFormation={() => changerFormation(true)}
        />
      )}
      {ecran === 'formation' && (
        <EcranFormation
          key={compte.id}
          source={sourceFormation}
          apprenant={compte.nom_complet || compte.identifiant}
          exporter={(demande) => exporterTitre(demande)}
          onEntrainer={(id) => {
            changerFormation(true);
            ouvrirModule(id);
          }}
        />
      )}
      {ecran === 'parametres' && !navigationRefusee('parametres', permissions, source.secondaire) && (
        <EcranParametres
          structure={structure}
          telephone={disposition.telephone}
          affichage={affichage}
          enregistrerStructure={(profil, message) =>
            resultat(commande.enregistrer_structure({ structure: profil }), () => {
              setStructure(profil);
              donneesChangees();
              return message;
            })
          }
          onAffichage={(valeurs, personnalise) =>
            setAffichage(appliquerAffichage(valeurs, disposition.telephone, idCompte, personnalise))
          }
          genererExemples={chargerExemples}
          effacerExemples={() =>
            resultat(commande.effacer_exemples<number>(), (n) => {
              donneesChangees();
              return messageEffaces(n);
            })
          }
          sauvegardes={
            <BoutonsSauvegarde
              onRestauree={(s) => {
                // The profile in use becomes the default one overlaid with what the backup held.
                if (s) setStructure(structureDepuis(s));
                donneesChangees();
              }}
            />
          }
        />
      )}
      {ecran === 'equipe' && !navigationRefusee('equipe', permissions, source.secondaire) && (
        <EcranEquipe
          message={messageEquipe}
          onMessage={setMessageEquipe}
          onConflits={(entrees) => setConflits((avant) => [...avant, ...entrees])}
          onDonneesChangees={donneesChangees}
        />
      )}
      {conflits.length > 0 && (
        <ModaleConflitsSync
          entrees={conflits}
          devise={structure.devise}
          onReporter={reporterConflits}
          onResoudre={async (entree, choix) => {
            if (entree.source === 'wifi' && source.secondaire) {
              // The client drops the record's queued writes and reloads; a forced write that found no
              // network leaves them queued, and its message says so.
              const r = await wifi.resoudre(entree, choix);
              setConflits((avant) => avant.slice(1));
              setMessageWifi(r.message);
              return;
            }
            try {
              const r = await commande.resoudre_conflit<{ message: string }>({ table: entree.table, id: entree.id, choix });
              setConflits((avant) => avant.slice(1));
              setMessageEquipe(r.message);
              donneesChangees();
            } catch (e) {
              // The entry stays: nothing was written.
              setMessageEquipe(e instanceof Error ? e.message : String(e));
            }
          }}
        />
      )}
      {ecran === 'journal' && !navigationRefusee('journal', permissions, source.secondaire) && (
        <EcranJournal
          recents={() => commande.journal_recents<EntreeJournal[]>({ n: 80 })}
          verifier={() => commande.verifier_journal<Verification>()}
        />
      )}
      {ecran === 'aide' && (
        // A fresh screen at every arrival, so that it opens on its general tab.
        <EcranAide
          key={ouverture}
          modules={CATALOGUE}
          onOuvrirModule={ouvrirModule}
          onOuvrirFormation={() => naviguer('formation')}
        />
      )}
      {ecran === 'apropos' && <EcranAPropos />}
    </Shell>
  );
}

// Join screen of a phone or a collaborator's PC: an invitation code checked by the Wi-Fi host, then the
// login with the collaborator's credentials (personalised on a first access). Only hashes of the
// secrets leave the device (the API client computes them).
import { useRef, useState } from 'preact/hooks';
import { chiffresPin } from '../security/acces';
import type { Compte } from '../security/session';
import { IDENTITE_APPLICATION } from '../lib/identite';
import { Icone } from '../lib/icones';
import { MEDIAS } from '../lib/medias';
import { attributsOnglet, ongletVoisin } from '../lib/onglets';
import { lireCle, ecrireCle, stockageLocal } from './stockage';
import { SIX_CHIFFRES, erreurDe, erreurPersonnalisation, texte, type AppelsRejoindre } from './rejoindre';
import './rejoindre.css';

export interface ProprietesRejoindre {
  /** The household's name given by the host, when it answered. */
  structureNom?: string;
  /** The page's "invite" parameter; its digits fill the code field. */
  invite: string;
  /** Shown as the first error line (why the last session ended). */
  message: string;
  /** The host's API; its login hashes the secrets (a visible moment on a phone). */
  appels: AppelsRejoindre;
  /** How this device names itself to the host. */
  libelleAppareil: string;
  /** The login was accepted: the session is installed by the caller. */
  onConnecte(jeton: string, compte: Compte, structure: unknown): Promise<void> | void;
}

type Onglet = 'invitation' | 'connexion';

/**
 * The last identifiant that logged in on this device (never a PIN or a password): after a logout the
 * screen opens on the login tab with it filled in, as a returning collaborator expects.
 */
const CLE_DERNIER_IDENTIFIANT = 'tavrim-rejoindre-identifiant-v1';
const ONGLETS: readonly Onglet[] = ['invitation', 'connexion'];
const idOnglet = (o: Onglet) => `rejoindre-onglet-${o}`;
const ID_PANNEAU = 'rejoindre-panneau';

export function EcranRejoindre(p: ProprietesRejoindre) {
  const appareil = p.libelleAppareil;
  const [dernier] = useState(() => (chiffresPin(p.invite) ? '' : lireCle(stockageLocal(), CLE_DERNIER_IDENTIFIANT) ?? ''));
  const [onglet, setOnglet] = useState<Onglet>(dernier ? 'connexion' : 'invitation');
  const [code, setCode] = useState(() => chiffresPin(p.invite));
  const [identifiant, setIdentifiant] = useState(dernier);
  const [nom, setNom] = useState('');
  const [sel, setSel] = useState('');
  const [aMotDePasse, setAMotDePasse] = useState(true);
  const [premierAcces, setPremierAcces] = useState(false);
  const [codeValide, setCodeValide] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [pin, setPin] = useState('');
  const [nouveauMotDePasse, setNouveauMotDePasse] = useState('');
  const [confirmationMotDePasse, setConfirmationMotDePasse] = useState('');
  const [nouveauPin, setNouveauPin] = useState('');
  const [confirmationPin, setConfirmationPin] = useState('');
  const [erreur, setErreur] = useState(p.message);
  const [information, setInformation] = useState('');
  const [occupe, setOccupe] = useState(false);
  const liste = useRef<HTMLDivElement>(null);

  const choisir = (o: Onglet) => {
    setOnglet(o);
    setErreur('');
    if (o === 'connexion') {
      // A direct login starts from what the host says about the account, not from an invitation.
      setSel('');
      setCodeValide('');
      setPremierAcces(false);
      setAMotDePasse(true);
    }
  };
  const clavier = (e: KeyboardEvent) => {
    const suivant = ongletVoisin(ONGLETS, onglet, e.key) as Onglet | undefined;
    if (!suivant) return;
    e.preventDefault();
    choisir(suivant);
    liste.current?.querySelector<HTMLElement>(`#${idOnglet(suivant)}`)?.focus();
  };

  const validerCode = async (e: Event) => {
    e.preventDefault();
    if (occupe) return;
    setErreur('');
    setInformation('');
    if (!SIX_CHIFFRES.test(code)) {
      setErreur('Saisissez le code d\'invitation à 6 chiffres fourni par le Propriétaire.');
      return;
    }
    setOccupe(true);
    try {
      const r = await p.appels.rejoindre(code, appareil);
      if (r === null) {
        setErreur("Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.");
        return;
      }
      const id = texte(r.identifiant);
      if (r.ok !== true || !id || !texte(r.sel_hex)) {
        setErreur(erreurDe(r, "Code d'invitation refusé par l'appareil maître."));
        return;
      }
      const affiche = texte(r.nom_complet) || id;
      const premier = r.premier_acces === true;
      setIdentifiant(id);
      setNom(affiche);
      setSel(texte(r.sel_hex));
      setAMotDePasse(r.a_mot_de_passe === true);
      setPremierAcces(premier);
      setCodeValide(code);
      setInformation(
        premier
          ? `Invitation validée pour ${affiche}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
          : `Invitation validée pour ${affiche}. Saisissez vos identifiants.`,
      );
      setOnglet('connexion');
    } finally {
      setOccupe(false);
    }
  };

  const seConnecter = async (e: Event) => {
    e.preventDefault();
    if (occupe) return;
    setErreur('');
    const nomCompte = identifiant.trim().toLowerCase();
    if (!nomCompte) return setErreur('Saisissez votre identifiant collaborateur.');
    if (!SIX_CHIFFRES.test(pin)) return setErreur('Saisissez votre code PIN à 6 chiffres.');
    setOccupe(true);
    try {
      let selCompte = sel;
      let avecMotDePasse = aMotDePasse;
      let premier = premierAcces;
      if (!selCompte) {
        const r = await p.appels.sel(nomCompte);
        if (r === null) return setErreur("Erreur de communication avec l'appareil maître sur le Wi-Fi local.");
        if (r.ok !== true || !texte(r.sel_hex)) {
          return setErreur(erreurDe(r, "Compte collaborateur introuvable sur l'appareil maître."));
        }
        selCompte = texte(r.sel_hex);
        avecMotDePasse = r.a_mot_de_passe === true;
        premier = r.premier_acces === true;
        setSel(selCompte);
        setAMotDePasse(avecMotDePasse);
        setPremierAcces(premier);
        if (premier && (!nouveauMotDePasse || !nouveauPin)) {
          return setErreur(
            'Premier accès détecté\u00a0: définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
          );
        }
      }
      if (avecMotDePasse && !motDePasse) return setErreur('Saisissez votre mot de passe.');
      if (premier) {
        const refus = erreurPersonnalisation({
          motDePasse, pin, nouveauMotDePasse, confirmationMotDePasse, nouveauPin, confirmationPin,
        });
        if (refus) return setErreur(refus);
      }
      const r = await p.appels.login({
        identifiant: nomCompte,
        sel: selCompte,
        pin,
        motDePasse,
        codeInvite: codeValide,
        nouveauPin: premier ? nouveauPin : '',
        nouveauMotDePasse: premier ? nouveauMotDePasse : '',
        libelleAppareil: appareil,
      });
      if (r === null) return setErreur("Erreur de communication avec l'appareil maître sur le Wi-Fi local.");
      const compte = r.compte;
      if (r.ok !== true || !texte(r.token) || !compte || typeof compte !== 'object') {
        return setErreur(erreurDe(r, "Connexion refusée par l'appareil maître."));
      }
      ecrireCle(stockageLocal(), CLE_DERNIER_IDENTIFIANT, nomCompte);
      await p.onConnecte(texte(r.token), compte as Compte, r.structure);
      // The household's screens open at their top, not where the keyboard had scrolled this form.
      window.scrollTo?.(0, 0);
    } catch (err) {
      // A hash that could not be computed (an unreadable salt) says why; anything else is the exchange.
      setErreur(err instanceof Error && err.message ? err.message : "Erreur de communication avec l'appareil maître sur le Wi-Fi local.");
    } finally {
      setOccupe(false);
    }
  };

  const titre = onglet === 'invitation' ? "Rejoindre l'équipe" : 'Connexion collaborateur';
  const bouton = (o: Onglet, libelle: string, icone: string) => {
    const choisi = o === onglet;
    return (
      <button
        {...attributsOnglet(idOnglet(o), choisi, ID_PANNEAU)}
        class={`tavrim-bouton${choisi ? ' tavrim-bouton-primaire' : ''}`}
        onClick={() => choisir(o)}
      >
        <Icone nom={icone} taille={16} /> {libelle}
      </button>
    );
  };
  const champ = (
    id: string,
    libelle: string,
    valeur: string,
    changer: (v: string) => void,
    options: { chiffres?: boolean; masque?: boolean; lectureSeule?: boolean; complete?: string; indication?: string } = {},
  ) => (
    // Keyed, so that a field never inherits another's element (a code's maxLength on a password).
    <div class="tavrim-champ" key={id}>
      <label class="tavrim-libelle" for={id}>
        {libelle}
      </label>
      <input
        id={id}
        class="tavrim-saisie"
        type={options.masque ? 'password' : 'text'}
        // An absent maxLength must stay absent: set to nothing, the browser reads 0 and refuses typing.
        {...(options.chiffres ? { inputMode: 'numeric' as const, maxLength: 6 } : {})}
        placeholder={options.indication}
        autoComplete={options.complete ?? 'off'}
        readOnly={options.lectureSeule}
        value={valeur}
        onInput={(e) => {
          const saisie = e.currentTarget as HTMLInputElement;
          const v = options.chiffres ? chiffresPin(saisie.value) : saisie.value;
          saisie.value = v;
          changer(v);
        }}
      />
    </div>
  );

  return (
    <section class="tavrim-carte tavrim-rejoindre" data-testid="ecran-rejoindre-equipe" aria-labelledby="rejoindre-titre">
      <div class="tavrim-rejoindre-logos">
        <img class="tavrim-rejoindre-icone" src={MEDIAS.logoApplication.url} alt={MEDIAS.logoApplication.alt} />
        <img class="tavrim-rejoindre-editeur" src={MEDIAS.logoEditeur.url} alt={MEDIAS.logoEditeur.alt} />
      </div>
      <h2 id="rejoindre-titre" class="tavrim-rejoindre-titre">
        {titre}
      </h2>
      <p class="tavrim-attenue">
        {IDENTITE_APPLICATION.nom} · {p.structureNom || "Réseau Wi-Fi local de l'équipe"}
      </p>

      <div class="tavrim-rejoindre-onglets" role="tablist" aria-label="Accès collaborateur" ref={liste} onKeyDown={clavier}>
        {bouton('invitation', "Code d'invitation (15 min)", 'equipe')}
        {bouton('connexion', 'Connexion directe', 'cadenas')}
      </div>

      <p class="tavrim-rejoindre-info" role="status">
        {information}
      </p>
      <p class="tavrim-acces-erreur" role="alert">
        {erreur}
      </p>

      <div id={ID_PANNEAU} role="tabpanel" aria-labelledby={idOnglet(onglet)}>
        {onglet === 'invitation' ? (
          <form key="invitation" class="tavrim-rejoindre-formulaire" onSubmit={validerCode} noValidate>
            <p>
              Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de
              l'appareil maître.
            </p>
            {champ('rejoindre-code', "Code d'invitation à 6 chiffres *", code, setCode, {
              chiffres: true,
              indication: '000000',
              complete: 'one-time-code',
            })}
            <button type="submit" class="tavrim-bouton tavrim-bouton-primaire tavrim-bouton-bloc" disabled={occupe}>
              {occupe ? 'Vérification en cours...' : "Valider le code d'invitation"}
            </button>
          </form>
        ) : (
          <form key="connexion" class="tavrim-rejoindre-formulaire" onSubmit={seConnecter} noValidate>
            {nom && (
              <p>
                Collaborateur&nbsp;: <strong>{nom}</strong>
              </p>
            )}
            {champ(
              'rejoindre-identifiant',
              'Identifiant collaborateur *',
              identifiant,
              (v) => {
                setIdentifiant(v);
                // Another account: what the host said about the previous one no longer holds.
                if (!codeValide) {
                  setSel('');
                  setNom('');
                }
              },
              { lectureSeule: codeValide !== '', complete: 'username' },
            )}
            {aMotDePasse &&
              champ(
                'rejoindre-mot-de-passe',
                premierAcces ? 'Mot de passe initial (remis par le Propriétaire) *' : 'Mot de passe personnel *',
                motDePasse,
                setMotDePasse,
                { masque: true, complete: 'current-password' },
              )}
            {champ(
              'rejoindre-pin',
              premierAcces ? 'Code PIN initial à 6 chiffres *' : 'Code PIN personnel à 6 chiffres *',
              pin,
              setPin,
              { chiffres: true, masque: true, indication: '••••••' },
            )}
            {premierAcces && (
              <fieldset class="tavrim-rejoindre-personnalisation">
                <legend>Premier accès — Personnalisation obligatoire</legend>
                {champ('rejoindre-nouveau-mdp', 'Nouveau mot de passe personnel (6 caractères min.) *', nouveauMotDePasse, setNouveauMotDePasse, {
                  masque: true,
                  complete: 'new-password',
                })}
                {champ('rejoindre-confirmation-mdp', 'Confirmation du nouveau mot de passe *', confirmationMotDePasse, setConfirmationMotDePasse, {
                  masque: true,
                  complete: 'new-password',
                })}
                {champ('rejoindre-nouveau-pin', 'Nouveau PIN personnel à 6 chiffres *', nouveauPin, setNouveauPin, {
                  chiffres: true,
                  masque: true,
                  indication: '••••••',
                })}
                {champ('rejoindre-confirmation-pin', 'Confirmation du nouveau PIN *', confirmationPin, setConfirmationPin, {
                  chiffres: true,
                  masque: true,
                  indication: '••••••',
                })}
              </fieldset>
            )}
            <button type="submit" class="tavrim-bouton tavrim-bouton-primaire tavrim-bouton-bloc" disabled={occupe}>
              <Icone nom="cadenas" taille={16} />{' '}
              {occupe
                ? 'Authentification sécurisée...'
                : premierAcces
                  ? "Enregistrer mes accès et ouvrir l'application"
                  : "Se connecter à l'équipe"}
            </button>
          </form>
        )}
      </div>
    </section>
  );
}

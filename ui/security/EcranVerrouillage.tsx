// Lock screen: the account, its six-digit PIN, and the core's answer; and its two other forms, "Code PIN
// oublié ?" (the owner's recovery code and a new PIN) and "Changer mon code PIN" (any account).
import { useState } from 'preact/hooks';
import { useAjustementLigne } from '../app/TitreAjuste';
import { IDENTITE_APPLICATION } from '../lib/identite';
import { MEDIAS } from '../lib/medias';
import { chiffresPin, comptesActifs, controleDeverrouillage, etatPin, identifiantPreselectionne } from './acces';
import {
  MESSAGE_PIN_CHANGE, codeSecoursSaisi, compteProprietaire, erreurChangementPin, erreurRecuperation,
} from './secours';
import type { Compte, SessionOuverte } from './session';
import './acces.css';

export interface ProprietesVerrouillage {
  comptes: Compte[];
  raison: string;
  deverrouiller(identifiant: string, pin: string): Promise<SessionOuverte>;
  onDeverrouille(ouverte: SessionOuverte): Promise<void>;
  /** The owner's recovery code and a new PIN: the session it opens, with the next recovery code. */
  recuperer(code: string, pin: string): Promise<SessionOuverte>;
  changerPin(identifiant: string, actuel: string, nouveau: string): Promise<unknown>;
}

type Formulaire = 'pin' | 'oubli' | 'changement';

export function EcranVerrouillage(p: ProprietesVerrouillage) {
  const actifs = comptesActifs(p.comptes);
  const [identifiant, setIdentifiant] = useState(() => identifiantPreselectionne(p.comptes));
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [verification, setVerification] = useState(false);
  const [formulaire, setFormulaire] = useState<Formulaire>('pin');
  const [information, setInformation] = useState('');
  const proprietaire = compteProprietaire(p.comptes);

  const basculer = (f: Formulaire) => {
    setFormulaire(f);
    setErreur('');
    setInformation('');
  };

  const changerCompte = (e: Event) => {
    setIdentifiant((e.currentTarget as HTMLInputElement | HTMLSelectElement).value);
    setErreur('');
  };

  const soumettre = async (e: Event) => {
    e.preventDefault();
    if (verification) return;
    const controle = controleDeverrouillage(p.comptes, identifiant, pin);
    if (!controle.ok) {
      setErreur(controle.message);
      return;
    }
    setVerification(true);
    let ouverte: SessionOuverte;
    try {
      ouverte = await p.deverrouiller(controle.compte.identifiant, pin);
    } catch (err) {
      setErreur(err instanceof Error ? err.message : String(err));
      setPin('');
      setVerification(false);
      return;
    }
    setErreur('');
    await p.onDeverrouille(ouverte);
  };

  const champCompte = (
    <div class="tavrim-champ">
      <label class="tavrim-libelle" for="verrou-compte">
        Compte *
      </label>
      {actifs.length > 1 ? (
        <select id="verrou-compte" class="tavrim-saisie" value={identifiant} onChange={changerCompte}>
          {actifs.map((c) => (
            <option value={c.identifiant}>
              {c.nom_complet} ({c.identifiant})
            </option>
          ))}
        </select>
      ) : (
        <input
          id="verrou-compte"
          class="tavrim-saisie"
          type="text"
          autoComplete="username"
          value={identifiant}
          onInput={changerCompte}
        />
      )}
    </div>
  );

  if (formulaire === 'oubli' && proprietaire) {
    return (
      <FormulaireOubli
        identifiant={proprietaire.identifiant}
        recuperer={p.recuperer}
        onDeverrouille={p.onDeverrouille}
        onRetour={() => basculer('pin')}
      />
    );
  }
  if (formulaire === 'changement') {
    return (
      <FormulaireChangement
        champCompte={champCompte}
        identifiant={identifiant}
        comptes={p.comptes}
        changerPin={p.changerPin}
        onChange={() => {
          basculer('pin');
          setPin('');
          setInformation(MESSAGE_PIN_CHANGE);
        }}
        onRetour={() => basculer('pin')}
      />
    );
  }

  return (
    <form class="tavrim-carte tavrim-acces-carte tavrim-verrou" onSubmit={soumettre} noValidate>
      <img class="tavrim-acces-logo" src={MEDIAS.logoApplication.url} alt={MEDIAS.logoApplication.alt} />
      <NomSurUneLigne texte={IDENTITE_APPLICATION.nom} />
      <p class="tavrim-attenue">{p.raison || 'Session verrouillée — Déverrouillage local par PIN'}</p>
      {champCompte}
      <div class="tavrim-champ">
        <label class="tavrim-libelle" for="verrou-pin">
          Code PIN (6 chiffres) *
        </label>
        <input
          id="verrou-pin"
          class="tavrim-saisie"
          type="password"
          inputMode="numeric"
          autoComplete="current-password"
          maxLength={6}
          placeholder="••••••"
          value={pin}
          autoFocus
          onInput={(e) => {
            const v = chiffresPin((e.currentTarget as HTMLInputElement).value);
            (e.currentTarget as HTMLInputElement).value = v;
            setPin(v);
            setErreur('');
            setInformation('');
          }}
        />
        <div class="tavrim-points-pin" aria-hidden="true">
          {[0, 1, 2, 3, 4, 5].map((i) => (
            <span class={i < pin.length ? 'tavrim-point-plein' : ''} />
          ))}
        </div>
        <p class="tavrim-etat-pin" aria-live="polite">
          {etatPin(pin, verification)}
        </p>
      </div>
      {erreur && (
        <p class="tavrim-acces-erreur" role="alert">
          {erreur}
        </p>
      )}
      {information && !erreur && (
        <p class="tavrim-acces-information" role="status">
          {information}
        </p>
      )}
      <button type="submit" class="tavrim-bouton tavrim-bouton-primaire tavrim-bouton-bloc" disabled={verification}>
        {verification ? 'Vérification...' : "Déverrouiller l'application"}
      </button>
      <div class="tavrim-acces-liens">
        {proprietaire?.actif && (
          <button type="button" class="tavrim-bouton-lien" onClick={() => basculer('oubli')}>
            Code PIN oublié ?
          </button>
        )}
        <button type="button" class="tavrim-bouton-lien" onClick={() => basculer('changement')}>
          Changer mon code PIN
        </button>
      </div>
    </form>
  );
}

/** A PIN to choose or to type: digits only, six at most. */
function ChampPin(p: { id: string; libelle: string; valeur: string; nouveau?: boolean; premier?: boolean; onValeur(v: string): void }) {
  return (
    <div class="tavrim-champ">
      <label class="tavrim-libelle" for={p.id}>
        {p.libelle}
      </label>
      <input
        id={p.id}
        class="tavrim-saisie"
        type="password"
        inputMode="numeric"
        autoComplete={p.nouveau ? 'new-password' : 'current-password'}
        maxLength={6}
        value={p.valeur}
        autoFocus={p.premier}
        onInput={(e) => {
          const v = chiffresPin((e.currentTarget as HTMLInputElement).value);
          (e.currentTarget as HTMLInputElement).value = v;
          p.onValeur(v);
        }}
      />
    </div>
  );
}

function Erreur({ texte }: { texte: string }) {
  return texte ? (
    <p class="tavrim-acces-erreur" role="alert">
      {texte}
    </p>
  ) : null;
}

interface ProprietesOubli {
  identifiant: string;
  recuperer(code: string, pin: string): Promise<SessionOuverte>;
  onDeverrouille(ouverte: SessionOuverte): Promise<void>;
  onRetour(): void;
}

function FormulaireOubli(p: ProprietesOubli) {
  const [code, setCode] = useState('');
  const [pin, setPin] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const soumettre = async (e: Event) => {
    e.preventDefault();
    if (occupe) return;
    const probleme = erreurRecuperation(code, pin, confirmation);
    if (probleme) {
      setErreur(probleme);
      return;
    }
    setOccupe(true);
    let ouverte: SessionOuverte;
    try {
      ouverte = await p.recuperer(codeSecoursSaisi(code), pin);
    } catch (err) {
      setErreur(err instanceof Error ? err.message : String(err));
      setOccupe(false);
      return;
    }
    setErreur('');
    await p.onDeverrouille(ouverte);
  };
  const changer = (f: (v: string) => void) => (v: string) => {
    f(v);
    setErreur('');
  };
  return (
    <form class="tavrim-carte tavrim-acces-carte tavrim-verrou" onSubmit={soumettre} noValidate>
      <h2 class="tavrim-acces-titre">Code PIN oublié ?</h2>
      <p class="tavrim-attenue">
        Compte Propriétaire «{'\u00a0'}{p.identifiant}{'\u00a0'}»{'\u00a0'}: saisissez le code de votre fiche de secours et
        choisissez un nouveau code PIN.
      </p>
      <div class="tavrim-champ">
        <label class="tavrim-libelle" for="secours-code">
          Code de secours *
        </label>
        <input
          id="secours-code"
          class="tavrim-saisie tavrim-code-secours"
          type="text"
          autoComplete="off"
          autoCapitalize="characters"
          spellcheck={false}
          maxLength={64}
          placeholder="XXXX-XXXX-XXXX-XXXX-XXXX"
          value={code}
          autoFocus
          onInput={(e) => changer(setCode)((e.currentTarget as HTMLInputElement).value)}
        />
      </div>
      <ChampPin id="secours-pin" libelle="Nouveau code PIN (6 chiffres) *" valeur={pin} nouveau onValeur={changer(setPin)} />
      <ChampPin id="secours-confirmation" libelle="Confirmer le nouveau code PIN *" valeur={confirmation} nouveau onValeur={changer(setConfirmation)} />
      <Erreur texte={erreur} />
      <button type="submit" class="tavrim-bouton tavrim-bouton-primaire tavrim-bouton-bloc" disabled={occupe}>
        {occupe ? 'Vérification...' : 'Remplacer mon code PIN'}
      </button>
      <button type="button" class="tavrim-bouton tavrim-bouton-bloc" onClick={p.onRetour}>
        Retour
      </button>
    </form>
  );
}

interface ProprietesChangement {
  champCompte: preact.ComponentChildren;
  identifiant: string;
  comptes: Compte[];
  changerPin(identifiant: string, actuel: string, nouveau: string): Promise<unknown>;
  onChange(): void;
  onRetour(): void;
}

function FormulaireChangement(p: ProprietesChangement) {
  const [actuel, setActuel] = useState('');
  const [nouveau, setNouveau] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const soumettre = async (e: Event) => {
    e.preventDefault();
    if (occupe) return;
    const probleme = erreurChangementPin(p.identifiant, actuel, nouveau, confirmation);
    if (probleme) {
      setErreur(probleme);
      return;
    }
    // The account checks of the Lock screen (unknown, revoked) before any hash.
    const controle = controleDeverrouillage(p.comptes, p.identifiant, actuel);
    if (!controle.ok) {
      setErreur(controle.message);
      return;
    }
    setOccupe(true);
    try {
      await p.changerPin(controle.compte.identifiant, actuel, nouveau);
    } catch (err) {
      setErreur(err instanceof Error ? err.message : String(err));
      setActuel('');
      setOccupe(false);
      return;
    }
    p.onChange();
  };
  const changer = (f: (v: string) => void) => (v: string) => {
    f(v);
    setErreur('');
  };
  return (
    <form class="tavrim-carte tavrim-acces-carte tavrim-verrou" onSubmit={soumettre} noValidate>
      <h2 class="tavrim-acces-titre">Changer mon code PIN</h2>
      {p.champCompte}
      <ChampPin id="changement-actuel" libelle="Code PIN actuel *" valeur={actuel} premier onValeur={changer(setActuel)} />
      <ChampPin id="changement-nouveau" libelle="Nouveau code PIN (6 chiffres) *" valeur={nouveau} nouveau onValeur={changer(setNouveau)} />
      <ChampPin id="changement-confirmation" libelle="Confirmer le nouveau code PIN *" valeur={confirmation} nouveau onValeur={changer(setConfirmation)} />
      <Erreur texte={erreur} />
      <button type="submit" class="tavrim-bouton tavrim-bouton-primaire tavrim-bouton-bloc" disabled={occupe}>
        {occupe ? 'Vérification...' : 'Enregistrer le nouveau code PIN'}
      </button>
      <button type="button" class="tavrim-bouton tavrim-bouton-bloc" onClick={p.onRetour}>
        Retour
      </button>
    </form>
  );
}

// The product name on one line: from 20 px down to 14 px until it fits.
const ETAPES_NOM = Array.from({ length: 13 }, (_, i) => ({ taille: 20 - i * 0.5, espacement: 0 }));

function NomSurUneLigne({ texte }: { texte: string }) {
  const ref = useAjustementLigne<HTMLHeadingElement>(ETAPES_NOM, texte);
  return (
    <h2 ref={ref} class="tavrim-acces-nom">
      {texte}
    </h2>
  );
}

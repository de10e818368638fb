// Lock screen: the account, its six-digit PIN, and the core's answer.
import { useState } from 'preact/hooks';
import { useAjustementLigne } from '../app/TitreAjuste';
import { IDENTITE_APPLICATION } from '../lib/identite';
import { MEDIAS } from '../lib/medias';
import { chiffresPin, comptesActifs, controleDeverrouillage, etatPin, identifiantPreselectionne } from './acces';
import type { Compte, SessionOuverte } from './session';
import './acces.css';

export interface ProprietesVerrouillage {
  comptes: Compte[];
  raison: string;
  deverrouiller(identifiant: string, pin: string): Promise<SessionOuverte>;
  onDeverrouille(ouverte: SessionOuverte): Promise<void>;
}

export function EcranVerrouillage(p: ProprietesVerrouillage) {
  const actifs = comptesActifs(p.comptes);
  const [identifiant, setIdentifiant] = useState(() => identifiantPreselectionne(p.comptes));
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [verification, setVerification] = useState(false);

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

  return (
    <form class="tavrim-carte tavrim-acces-carte tavrim-verrou" onSubmit={soumettre} noValidate>
      <img class="tavrim-acces-logo" src={MEDIAS.logoApplication.url} alt={MEDIAS.logoApplication.alt} />
      <NomSurUneLigne texte={IDENTITE_APPLICATION.nom} />
      <p class="tavrim-attenue">{p.raison || 'Session verrouillée — Déverrouillage local par PIN'}</p>
      <div class="tavrim-champ">
        <label class="tavrim-libelle" for="verrou-compte">
          Compte *
        </label>
        {actifs.length > 1 ? (
          <select
            id="verrou-compte"
            class="tavrim-saisie"
            value={identifiant}
            onChange={changerCompte}
          >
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
      <button type="submit" class="tavrim-bouton tavrim-bouton-primaire tavrim-bouton-bloc" disabled={verification}>
        {verification ? 'Vérification...' : "Déverrouiller l'application"}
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

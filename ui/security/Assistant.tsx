// Set-up assistant: the first start creates the owner account and the Structure profile.
import { Fragment } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { IDENTITE_APPLICATION } from '../lib/identite';
import { PAYS } from '../lib/montant';
import {
  MESSAGE_PIN_DIFFERENTS, VERROUILLAGE, chiffresPin, ecrireBrouillonAssistant, erreurAssistant, lireBrouillonAssistant,
  structureAssistant, supprimerBrouillonAssistant, type BrouillonAssistant,
} from './acces';
import type { ProfilStructure } from '../lib/montant';
import type { SessionOuverte } from './session';
import './acces.css';

export interface ProprietesAssistant {
  creerProprietaire(identifiant: string, pin: string, structure: ProfilStructure): Promise<SessionOuverte>;
  onTermine(ouverte: SessionOuverte, structure: ProfilStructure): void;
}

const ID_ERREUR = 'assistant-erreur';

export function Assistant(p: ProprietesAssistant) {
  const [brouillon, setBrouillon] = useState<BrouillonAssistant>(() => lireBrouillonAssistant());
  const [pin, setPin] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);

  useEffect(() => ecrireBrouillonAssistant(brouillon), [brouillon]);

  // The value is read while the event is dispatched: the state update may run later, once the
  // event's currentTarget is gone.
  const changer = (cle: keyof BrouillonAssistant) => (e: Event) => {
    const valeur = (e.currentTarget as HTMLInputElement).value;
    setBrouillon((b) => ({ ...b, [cle]: valeur }));
  };

  const soumettre = async (e: Event) => {
    e.preventDefault();
    if (occupe) return;
    const probleme = erreurAssistant(brouillon.identifiant, pin, confirmation);
    if (probleme) {
      setErreur(probleme);
      return;
    }
    setErreur('');
    setOccupe(true);
    const structure = structureAssistant(brouillon);
    try {
      const ouverte = await p.creerProprietaire(brouillon.identifiant.trim(), pin, structure);
      supprimerBrouillonAssistant();
      p.onTermine(ouverte, structure);
    } catch (err) {
      setErreur(err instanceof Error ? err.message : String(err));
      setOccupe(false);
    }
  };

  const champ = (id: string, libelle: string, cle: keyof BrouillonAssistant) => (
    <div class="tavrim-champ">
      <label class="tavrim-libelle" for={id}>
        {libelle}
      </label>
      <input id={id} class="tavrim-saisie" type="text" value={brouillon[cle] as string} onInput={changer(cle)} />
    </div>
  );

  // A PIN entry: digits only, six at most; `enErreur` ties the error line to it.
  const champPin = (id: string, libelle: string, valeur: string, changerPin: (v: string) => void, enErreur: boolean) => (
    <div class="tavrim-champ">
      <label class="tavrim-libelle" for={id}>
        {libelle}
      </label>
      <input
        id={id}
        class="tavrim-saisie"
        type="password"
        inputMode="numeric"
        autoComplete="new-password"
        maxLength={6}
        value={valeur}
        aria-invalid={enErreur ? 'true' : undefined}
        aria-describedby={enErreur ? ID_ERREUR : undefined}
        onInput={(e) => {
          const v = chiffresPin((e.currentTarget as HTMLInputElement).value);
          (e.currentTarget as HTMLInputElement).value = v;
          changerPin(v);
        }}
      />
    </div>
  );

  return (
    <form class="tavrim-carte tavrim-acces-carte tavrim-assistant" onSubmit={soumettre} noValidate>
      <h2 class="tavrim-acces-titre">{IDENTITE_APPLICATION.nom}</h2>
      <p class="tavrim-attenue">Initialisation de l'appareil maître</p>
      {/* Keyed: the two steps never share an element (a PIN input reused as a text field kept its
          digits-only filter). */}
      {brouillon.etape === 1 ? (
        <Fragment key="etape-1">
          <div class="tavrim-champ">
            <label class="tavrim-libelle" for="assistant-identifiant">
              Identifiant du Propriétaire *
            </label>
            <input
              id="assistant-identifiant"
              class="tavrim-saisie"
              type="text"
              autoComplete="username"
              value={brouillon.identifiant}
              onInput={changer('identifiant')}
            />
          </div>
          <div class="tavrim-acces-ligne tavrim-acces-50-50">
            {champPin('assistant-pin', 'Code PIN personnel (6 chiffres) *', pin, setPin, erreur === VERROUILLAGE.pin_a_creer)}
            {champPin('assistant-pin-confirmation', 'Confirmer le code PIN', confirmation, setConfirmation, erreur === MESSAGE_PIN_DIFFERENTS)}
          </div>
          <div class="tavrim-champ">
            <label class="tavrim-libelle" for="assistant-pays">
              Pays et devise (CFA / RDC hors ligne) *
            </label>
            <select id="assistant-pays" class="tavrim-saisie" value={brouillon.paysCode} onChange={changer('paysCode')}>
              {PAYS.map((pays) => (
                <option value={pays.code}>
                  {pays.nom} ({pays.indicatif} — {pays.deviseAffichee})
                </option>
              ))}
            </select>
          </div>
        </Fragment>
      ) : (
        <Fragment key="etape-2">
          <div class="tavrim-acces-ligne tavrim-acces-65-35">
            {champ('assistant-structure', 'Nom de votre structure', 'nomOrganisme')}
            {champ('assistant-ville', 'Ville de signature', 'villeSignature')}
          </div>
          <div class="tavrim-acces-ligne tavrim-acces-60-40">
            {champ('assistant-signataire', 'Nom complet du signataire', 'signataireNom')}
            {champ('assistant-fonction', 'Fonction du signataire', 'signataireFonction')}
          </div>
        </Fragment>
      )}
      {erreur && (
        <p id={ID_ERREUR} class="tavrim-acces-erreur" role="alert">
          {erreur}
        </p>
      )}
      <div class="tavrim-actions">
        {brouillon.etape === 1 ? (
          <button type="button" class="tavrim-bouton" onClick={() => setBrouillon((b) => ({ ...b, etape: 2 }))}>
            Configurer ma structure
          </button>
        ) : (
          <button type="button" class="tavrim-bouton" onClick={() => setBrouillon((b) => ({ ...b, etape: 1 }))}>
            Précédent
          </button>
        )}
        <button type="submit" class="tavrim-bouton tavrim-bouton-primaire" disabled={occupe}>
          Créer le compte et démarrer
        </button>
      </div>
    </form>
  );
}

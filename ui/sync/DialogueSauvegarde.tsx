// The backup dialog: the passphrase for an export or a restore. It stays in memory only while typed.
import { useState } from 'preact/hooks';
import { Dialogue } from '../lib/Dialogue';

export const LONGUEUR_MINIMALE_PHRASE = 6;
export const MESSAGE_PHRASE_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';
export const MESSAGE_PHRASES_DIFFERENTES = 'Les deux phrases ne correspondent pas.';

const ID_ERREUR = 'tavrim-phrase-sauvegarde-erreur';

/** The dialog's refusal before any work, or null. An export types the passphrase twice; a restore once. */
export function erreurPhrase(phrase: string, confirmation: string | null): string | null {
  if ([...phrase].length < LONGUEUR_MINIMALE_PHRASE) return MESSAGE_PHRASE_COURTE;
  if (confirmation !== null && confirmation !== phrase) return MESSAGE_PHRASES_DIFFERENTES;
  return null;
}

export interface ProprietesDialogueSauvegarde {
  mode: 'export' | 'restauration';
  /** Runs the action; a text keeps the dialog open with that error. */
  onValider(phrase: string): Promise<string | null>;
  onFermer(): void;
}

export function DialogueSauvegarde(p: ProprietesDialogueSauvegarde) {
  const [phrase, setPhrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const valider = async (e: Event) => {
    e.preventDefault();
    const refus = erreurPhrase(phrase, p.mode === 'export' ? confirmation : null);
    if (refus) {
      setErreur(refus);
      return;
    }
    setOccupe(true);
    const probleme = await p.onValider(phrase);
    setOccupe(false);
    if (probleme) setErreur(probleme);
  };
  const annuler = () => { if (!occupe) p.onFermer(); };
  // A masked entry; typing clears the error, and `enErreur` ties the error line to it.
  const champ = (id: string, libelle: string, valeur: string, changer: (v: string) => void, enErreur: boolean, indication?: string) => (
    <div class="tavrim-champ">
      <label class="tavrim-libelle" for={id}>{libelle}</label>
      <input
        id={id}
        class="tavrim-saisie"
        type="password"
        autoComplete="new-password"
        placeholder={indication}
        value={valeur}
        aria-invalid={enErreur ? 'true' : undefined}
        aria-describedby={enErreur ? ID_ERREUR : undefined}
        onInput={(e) => {
          changer((e.target as HTMLInputElement).value);
          setErreur('');
        }}
      />
    </div>
  );
  return (
    <Dialogue
      nomAccessible="Sauvegarde chiffrée AES-256-GCM"
      titre={p.mode === 'export' ? 'Exporter une sauvegarde chiffrée' : 'Restaurer une sauvegarde chiffrée'}
      onFermer={annuler}
      classe="tavrim-dialogue-sauvegarde"
      texte="Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète."
    >
      <form onSubmit={valider} noValidate>
        {champ('tavrim-phrase-sauvegarde', 'Phrase secrète *', phrase, setPhrase, erreur !== '' && erreur !== MESSAGE_PHRASES_DIFFERENTES, '6 caractères minimum')}
        {p.mode === 'export' &&
          champ('tavrim-phrase-confirmation', 'Confirmer la phrase secrète', confirmation, setConfirmation, erreur === MESSAGE_PHRASES_DIFFERENTES)}
        <p id={ID_ERREUR} class="tavrim-acces-erreur" role="alert">{erreur}</p>
        <div class="tavrim-dialogue-actions">
          <button type="button" class="tavrim-bouton" disabled={occupe} onClick={annuler}>Annuler</button>
          <button type="submit" class="tavrim-bouton tavrim-bouton-primaire" disabled={occupe}>
            {p.mode === 'export' ? 'Chiffrer et enregistrer' : 'Déchiffrer et restaurer'}
          </button>
        </div>
      </form>
    </Dialogue>
  );
}

// The backup dialog: the passphrase for an export or a restore. It stays in memory only while typed.
import { useState } from 'preact/hooks';
import { Dialogue } from '../lib/Dialogue';

export const LONGUEUR_MINIMALE_PHRASE = 6;
export const MESSAGE_PHRASE_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';

export interface ProprietesDialogueSauvegarde {
  mode: 'export' | 'restauration';
  /** Runs the action; a text keeps the dialog open with that error. */
  onValider(phrase: string): Promise<string | null>;
  onFermer(): void;
}

export function DialogueSauvegarde(p: ProprietesDialogueSauvegarde) {
  const [phrase, setPhrase] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const valider = async (e: Event) => {
    e.preventDefault();
    if ([...phrase].length < LONGUEUR_MINIMALE_PHRASE) {
      setErreur(MESSAGE_PHRASE_COURTE);
      return;
    }
    setOccupe(true);
    const probleme = await p.onValider(phrase);
    setOccupe(false);
    if (probleme) setErreur(probleme);
  };
  const annuler = () => { if (!occupe) p.onFermer(); };
  return (
    <Dialogue
      nomAccessible="Sauvegarde chiffrée AES-256-GCM"
      titre={p.mode === 'export' ? 'Exporter une sauvegarde chiffrée' : 'Restaurer une sauvegarde chiffrée'}
      onFermer={annuler}
      classe="tavrim-dialogue-sauvegarde"
      texte="Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète."
    >
      <form onSubmit={valider} noValidate>
        <div class="tavrim-champ">
          <label class="tavrim-libelle" for="tavrim-phrase-sauvegarde">Phrase secrète *</label>
          <input
            id="tavrim-phrase-sauvegarde"
            class="tavrim-saisie"
            type="password"
            autoComplete="new-password"
            placeholder="6 caractères minimum"
            value={phrase}
            onInput={(e) => {
              setPhrase((e.target as HTMLInputElement).value);
              setErreur('');
            }}
          />
        </div>
        <p class="tavrim-acces-erreur" role="alert">{erreur}</p>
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

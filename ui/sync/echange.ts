// What the exchange commands of the core answer, and the files they hand to the File saver.
import { base64DepuisTexte } from '../lib/base64';
import { enregistrerFichier, type ResultatEnregistrement } from '../lib/fichiers';
import type { EntreeConflit } from './conflits';

export interface FichierTexte {
  nom_fichier: string;
  contenu: string;
}

export interface ResultatRestauration {
  tables: number;
  lignes: number;
  structure: Record<string, unknown> | null;
  message: string;
}

export interface ResultatImport {
  ajoutes: number;
  remplaces: number;
  supprimes: number;
  conflits: EntreeConflit[];
  message: string;
}

/** JSON text saved as it is, not opened afterwards. */
export function enregistrerJson(f: FichierTexte): Promise<ResultatEnregistrement> {
  return enregistrerFichier(f.nom_fichier, 'application/json', base64DepuisTexte(f.contenu), false);
}

/** Opens a file picker and gives the chosen file's text, or null when none was chosen. */
export function choisirFichierTexte(champ: HTMLInputElement | null): Promise<string | null> {
  return new Promise((resolve) => {
    if (!champ) return resolve(null);
    // Emptied each time, so the same file can be chosen again.
    champ.value = '';
    champ.onchange = () => {
      const fichier = champ.files?.[0];
      if (!fichier) return resolve(null);
      fichier.text().then(resolve, () => resolve(null));
    };
    champ.click();
  });
}

// Saving generated files: through the desktop program into Documents, or as a browser download.
import { IDENTITE_APPLICATION } from './identite';
import { invoquer, pontPresent } from './hote';
import { octetsDepuisBase64 } from './base64';

export interface ResultatEnregistrement {
  ok: boolean;
  chemin: string;
  message: string;
}

/** Folder of the application inside Documents: the name without diacritics or unsafe characters. */
export function nomDossierApplication(nom: string = IDENTITE_APPLICATION.nom): string {
  const nettoye = nom
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9 _-]/g, '')
    .trim();
  return nettoye || 'TAVRIM';
}

export async function enregistrerFichier(
  nomFichier: string,
  typeMime: string,
  contenuBase64: string,
  ouvrirApres = false,
): Promise<ResultatEnregistrement> {
  if (pontPresent()) {
    try {
      const chemin = await invoquer<string>('enregistrer_fichier_local', {
        dossierApp: nomDossierApplication(),
        nomFichier,
        contenuBase64,
        ouvrirApres,
      });
      return { ok: true, chemin, message: `Fichier enregistré dans\u00a0: ${chemin}` };
    } catch (e) {
      return { ok: false, chemin: '', message: `Échec d'enregistrement Windows\u00a0: ${texteErreur(e)}` };
    }
  }
  try {
    const blob = new Blob([octetsDepuisBase64(contenuBase64) as BlobPart], { type: typeMime });
    const adresse = URL.createObjectURL(blob);
    const lien = document.createElement('a');
    lien.href = adresse;
    lien.download = nomFichier;
    lien.style.display = 'none';
    document.body.appendChild(lien);
    lien.click();
    lien.remove();
    setTimeout(() => URL.revokeObjectURL(adresse), 1500);
    return { ok: true, chemin: nomFichier, message: `Fichier « ${nomFichier} » téléchargé.` };
  } catch (e) {
    return { ok: false, chemin: '', message: `Échec du téléchargement\u00a0: ${texteErreur(e)}` };
  }
}

export function texteErreur(e: unknown): string {
  if (e instanceof Error) return e.message;
  return String(e);
}

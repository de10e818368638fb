// The settings screen's rules on the household profile, apart from its drawing.
import { paysParCode, type ProfilStructure } from '../../lib/montant';

export const MESSAGE_ENREGISTREMENT = 'Identité et préférences documentaires enregistrées.';
export const MESSAGE_IMPORT = 'Visuel importé et activé pour vos documents A4.';
export const MESSAGE_MANUSCRIT =
  'Retour au manuscrit activé\u00a0: vos documents laissent un espace libre pour signature manuelle.';

/** Choosing a country sets its currency and rewrites the right-hand mentions of documents. */
export function avecPays(profil: ProfilStructure, code: string): ProfilStructure {
  const pays = paysParCode(code);
  return {
    ...profil,
    paysCode: pays.code,
    devise: pays.deviseAffichee,
    mentionsDroite: `${pays.nom}\nDevise\u00a0: ${pays.deviseAffichee} (${pays.devise})`,
  };
}

export const messageGeneres = (n: number) => `${n} exemples créés.`;
export const messageEffaces = (n: number) => `${n} exemples supprimés (vos fiches réelles sont préservées).`;

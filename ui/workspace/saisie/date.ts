// Dates are kept as DD/MM/YYYY text everywhere in records; these helpers check, mask and convert them.

export type ResultatDate = { valide: true; iso: string } | { valide: false; erreur: string };

export const MESSAGE_FORMAT_DATE = 'Format attendu\u00a0: JJ/MM/AAAA (ex. 20/11/2026).';
export const MESSAGE_MOIS = 'Le mois doit être compris entre 01 et 12.';
export const MESSAGE_ANNEE = "L'année doit être comprise entre 1900 et 2100.";
export const MESSAGE_JOUR = 'Le jour doit être compris entre 01 et 31.';
export const MESSAGE_DATE_OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';

const deux = (n: number) => String(n).padStart(2, '0');

export function messageDateInexistante(texte: string): string {
  return `La date ${texte} n'existe pas dans le calendrier.`;
}

/** The full check used by the form's save, the quick creation and the date input. */
export function verifierDate(texte: string): ResultatDate {
  const t = texte.trim();
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t);
  if (!m) return { valide: false, erreur: MESSAGE_FORMAT_DATE };
  const jour = Number(m[1]);
  const mois = Number(m[2]);
  const annee = Number(m[3]);
  if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGE_MOIS };
  if (annee < 1900 || annee > 2100) return { valide: false, erreur: MESSAGE_ANNEE };
  // The calendar rolls impossible days over (31/04 → 01/05): a roll-over means the date does not exist.
  const d = new Date(annee, mois - 1, jour);
  if (d.getDate() !== jour || d.getMonth() !== mois - 1 || d.getFullYear() !== annee) {
    return { valide: false, erreur: messageDateInexistante(t) };
  }
  return { valide: true, iso: `${m[3]}-${m[2]}-${m[1]}` };
}

/** Lighter check while the user types: only what the digits typed so far already rule out. */
export function verifierPendantSaisie(texte: string, obligatoire: boolean): ResultatDate {
  const t = texte.trim();
  if (t === '') return obligatoire ? { valide: false, erreur: MESSAGE_DATE_OBLIGATOIRE } : { valide: true, iso: '' };
  const chiffres = t.replace(/\D/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { valide: false, erreur: MESSAGE_JOUR };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGE_MOIS };
  }
  if (texte.length === 10) return verifierDate(texte);
  return { valide: true, iso: '' };
}

/** Typed text → DD/MM/YYYY as far as typed; a pasted ISO date is converted. */
export function masquerDate(saisie: string): string {
  const iso = /^(\d{4})-(\d{2})-(\d{2})/.exec(saisie.trim());
  if (iso) return `${iso[3]}/${iso[2]}/${iso[1]}`;
  const c = saisie.replace(/\D/g, '').slice(0, 8);
  if (c.length <= 2) return c;
  if (c.length <= 4) return `${c.slice(0, 2)}/${c.slice(2)}`;
  return `${c.slice(0, 2)}/${c.slice(2, 4)}/${c.slice(4)}`;
}

/** YYYY-MM-DD → DD/MM/YYYY; anything else comes back unchanged. */
export function isoVersDate(iso: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso.trim());
  return m ? `${m[3]}/${m[2]}/${m[1]}` : iso;
}

export function dateDuJour(maintenant: Date = new Date()): string {
  return `${deux(maintenant.getDate())}/${deux(maintenant.getMonth() + 1)}/${maintenant.getFullYear()}`;
}

export function composerDate(jour: number, mois: number, annee: number): string {
  return `${deux(jour)}/${deux(mois)}/${annee}`;
}

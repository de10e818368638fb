// Amounts, countries and the household's identity as every screen and document shows them.

/** 1234567 → "1 234 567 FCFA"; -1500 → "-1 500 FCFA"; unreadable values count as 0. */
export function formaterMontant(valeur: unknown, devise = 'FCFA'): string {
  return `${formaterEntier(valeur)} ${devise}`;
}

/** The number alone, rounded to the nearest whole (halves upward), groups of three separated by spaces. */
export function formaterEntier(valeur: unknown): string {
  let n = typeof valeur === 'number' ? valeur : Number(String(valeur ?? '').trim().replace(',', '.'));
  if (!Number.isFinite(n)) n = 0;
  const entier = Math.floor(n + 0.5);
  const chiffres = String(Math.abs(entier)).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
  return (entier < 0 ? '-' : '') + chiffres;
}

export interface Pays {
  nom: string;
  code: string;
  indicatif: string;
  devise: string;
  deviseAffichee: string;
  /**
   * The country dials a trunk 0 at home that is not part of the number abroad (081 234 5678 is
   * +243 81 234 5678). Elsewhere in the list the leading 0 is part of the number (+242 06 123 45 67).
   */
  zeroInterurbain?: boolean;
}

export const PAYS: readonly Pays[] = [
  { nom: 'Cameroun', code: 'CM', indicatif: '+237', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'République centrafricaine', code: 'CF', indicatif: '+236', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'République du Congo', code: 'CG', indicatif: '+242', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Gabon', code: 'GA', indicatif: '+241', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Tchad', code: 'TD', indicatif: '+235', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Bénin', code: 'BJ', indicatif: '+229', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Burkina Faso', code: 'BF', indicatif: '+226', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: "Côte d'Ivoire", code: 'CI', indicatif: '+225', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Mali', code: 'ML', indicatif: '+223', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Niger', code: 'NE', indicatif: '+227', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Sénégal', code: 'SN', indicatif: '+221', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Togo', code: 'TG', indicatif: '+228', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'République démocratique du Congo', code: 'CD', indicatif: '+243', devise: 'CDF', deviseAffichee: 'CDF', zeroInterurbain: true },
];

/** A code not in the list means the third entry (République du Congo). */
export function paysParCode(code: string | undefined): Pays {
  return PAYS.find((p) => p.code === code) ?? PAYS[2];
}

export interface ProfilStructure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
}

export function structureParDefaut(): ProfilStructure {
  return {
    nomOrganisme: 'Mon Entreprise',
    niveaux: [],
    paysCode: 'CG',
    devise: 'FCFA',
    mentionsDroite: 'République du Congo\nDevise\u00a0: FCFA (XAF)',
    villeSignature: 'Brazzaville',
    signataireTitre: '',
    signataireNom: '',
    signataireFonction: 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

/** The defaults overlaid with what was stored. */
export function structureDepuis(stocke: unknown): ProfilStructure {
  const base = structureParDefaut();
  if (!stocke || typeof stocke !== 'object' || Array.isArray(stocke)) return base;
  return { ...base, ...(stocke as Partial<ProfilStructure>) };
}

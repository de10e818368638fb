// How a field is presented in the form: label, placeholder, hint, and which keys mean money or a phone.
import type { DefinitionChamp } from '../../core/catalogue';

const MOTS_MONTANT_CALCULE = ['montant', 'solde', 'total', 'part_', 'reste', 'arriere', 'avance', 'cout', 'prix'];
const MOTS_NON_MONTANT = ['moyenne', 'pct', 'pourcent'];

export const TELEPHONE_EXEMPLE = '+242 06 123 45 67';

function majusculeInitiale(t: string): string {
  return t.charAt(0).toUpperCase() + t.slice(1);
}

/** A money field: its label carries the currency. */
export function libelleAvecDevise(champ: DefinitionChamp): boolean {
  if (champ.type === 'montant') return true;
  if (champ.type !== 'calcule') return false;
  const cle = champ.cle.toLowerCase();
  return MOTS_MONTANT_CALCULE.some((m) => cle.includes(m)) && !MOTS_NON_MONTANT.some((m) => cle.includes(m));
}

/** The label of the detail view: the libelle with its currency when it is money. */
export function libelleChamp(champ: DefinitionChamp, devise: string): string {
  const base = majusculeInitiale(champ.libelle);
  return libelleAvecDevise(champ) ? `${base} (${devise})` : base;
}

/** The label of the form: as the detail view, plus " *" when required. */
export function libelleFormulaire(champ: DefinitionChamp, devise: string): string {
  return libelleChamp(champ, devise) + (champ.obligatoire ? ' *' : '');
}

export function estTelephone(champ: DefinitionChamp): boolean {
  return /telephone|tel|whatsapp/.test(champ.cle.toLowerCase());
}

export function placeholderChamp(champ: DefinitionChamp): string {
  if (champ.type === 'montant') return 'Ex. 25 000';
  if (champ.type === 'entier') return 'Ex. 1';
  if (estTelephone(champ)) return `Ex. ${TELEPHONE_EXEMPLE}`;
  if (champ.type === 'textarea') return 'Précisions ou notes (facultatif)';
  return `Saisir ${majusculeInitiale(champ.libelle).toLowerCase()}`;
}

export function aideChamp(champ: DefinitionChamp): string {
  switch (champ.type) {
    case 'montant': return 'Chiffres uniquement (espaces auto)';
    case 'calcule': return 'Calcul automatique en temps réel';
    case 'select':
    case 'statut': return 'Choisir une option';
    case 'textarea': return 'Notes facultatives';
    default: return `Renseigner\u00a0: ${champ.libelle.toLowerCase()}`;
  }
}

/** Tooltip of the label and of its "?" mark. */
export function infobulleLibelle(champ: DefinitionChamp): string {
  return `${champ.libelle} — ${aideChamp(champ)}`;
}

const CLES_AFFICHAGE = [
  'numero_evenement', 'numero_contrat', 'immatriculation', 'nom_complet', 'designation', 'libelle',
  'numero_dossier', 'code_client', 'code_produit', 'reference_article', 'numero', 'id',
];

/** The text that names a record in suggestions, reference fields and dialogs. */
export function cleAffichage(enr: Record<string, unknown>): string {
  for (const cle of CLES_AFFICHAGE) {
    const v = enr[cle];
    if (v === undefined || v === null) continue;
    const t = String(v).trim();
    if (t !== '') return t;
  }
  return '';
}

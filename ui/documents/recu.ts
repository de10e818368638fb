// The A4 "Reçu de salaire" of one staff member for one month: household header, employee, period,
// amounts, mode of payment and two signature lines (the household's and the employee's).
import type { Enregistrement } from '../core/catalogue';
import { formaterMontant, type ProfilStructure } from '../lib/montant';
import { enTexte } from '../workspace/champs';
import { libelleMois } from '../workspace/mois';
import type { MoisPaie } from '../workspace/paie/historique';
import { dateDuJour } from './requete';
import type { RequeteDocument } from './types';

export const TITRE_RECU = 'Reçu de salaire';

const texte = (v: unknown) => enTexte(v).trim() || '—';

export function requeteRecuSalaire(
  enr: Enregistrement,
  mois: MoisPaie,
  structure: ProfilStructure,
  maintenant?: Date,
): RequeteDocument {
  const d = structure.devise;
  const reguliers = mois.lignes.filter((l) => !l.avance);
  const modes = [...new Set(mois.lignes.map((l) => l.mode).filter(Boolean))];
  const dates = mois.lignes.map((l) => `${l.date}\u00a0: ${formaterMontant(l.montant, d)}${l.avance ? ' (avance)' : ''}`);
  const lignes: string[][] = [
    ['Employé(e)', texte(enr.nom_complet)],
    ['Code agent', texte(enr.code_agent)],
    ['Fonction', texte(enr.poste_maison)],
    ['Période', libelleMois(mois.mois)],
    ['Salaire brut du mois', formaterMontant(mois.brut, d)],
    ['Avances déduites (mois précédent)', formaterMontant(mois.avancesDeduites, d)],
    ['Montant payé', formaterMontant(mois.paye, d)],
    ['Reste à payer', formaterMontant(mois.reste, d)],
    ['Mode de paiement', modes.join(', ') || (reguliers.length === 0 ? 'Selon la fiche' : '—')],
    ['Paiements du mois', dates.join(' ; ') || '—'],
  ];
  if (mois.avancesVersees > 0) {
    lignes.push(['Avance versée ce mois (déduite du mois suivant)', formaterMontant(mois.avancesVersees, d)]);
  }
  const annee = Math.floor(mois.mois / 12);
  const numero = String((mois.mois % 12) + 1).padStart(2, '0');
  return {
    titre: `${TITRE_RECU} — ${libelleMois(mois.mois)}`,
    reference: `${texte(enr.code_agent)}-${annee}${numero}`,
    dateDocument: dateDuJour(maintenant),
    structure,
    entetes: ['Rubrique', 'Information'],
    lignes,
    alignements: ['left', 'left'],
    largeursColonnes: ['40%', '60%'],
    signable: true,
    signatureBeneficiaire: `L'employé(e)\u00a0: ${texte(enr.nom_complet)}`,
    orientation: 'portrait',
  };
}

export const nomFichierRecu = (enr: Enregistrement, mois: MoisPaie, instantMs: number = Date.now()): string => {
  const code = enTexte(enr.code_agent).replace(/[^A-Za-z0-9-]/g, '') || 'personnel';
  return `recu-salaire-${code}-${Math.floor(mois.mois / 12)}-${String((mois.mois % 12) + 1).padStart(2, '0')}-${instantMs}.pdf`;
};

// The budget's month view over 10 000 movements against the plain list derivation, in the same run:
// both sort by date, filter and compute the key figures; the month view also keeps one month, sums it
// by category and gives the net of twelve months.
import { bench, describe } from 'vitest';
import { recalculer, trouverModule, type DefinitionModule, type Enregistrement } from '../ui/core/catalogue';
import { cartesIndicateurs } from '../ui/workspace/indicateurs';
import { filtrerEntrees, preparerEntrees, trierEntrees, TOUS } from '../ui/workspace/liste';
import { filtrerParMois, indexMois } from '../ui/workspace/mois';
import { bilanMois, soldes12Mois } from '../ui/workspace/budget/bilan';

const module = trouverModule('module5') as DefinitionModule;
const categories = module.champs.find((c) => c.cle === 'categorie_foyer')?.options ?? [];
const statuts = ['Payé', 'À payer', 'En attente', 'Validé'];

function mouvement(i: number): Enregistrement {
  const jour = String((i % 28) + 1).padStart(2, '0');
  const mois = String((i % 12) + 1).padStart(2, '0');
  return recalculer(module, {
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    op_uuid: `op-${i}`,
    reference_mvt: `CAI-2026-${String(i).padStart(5, '0')}`,
    date_mvt: `${jour}/${mois}/${2025 + (i % 2)}`,
    type_mouvement: i % 5 === 0 ? 'Entrée' : 'Sortie',
    categorie_foyer: categories[i % categories.length],
    designation: `Mouvement n° ${i}`,
    mode_paiement: 'Espèces',
    montant_mvt: 1000 + ((i * 37) % 90000),
    date_echeance: `${jour}/${mois}/2026`,
    statut: statuts[i % statuts.length],
    observations: '',
    cree_le: new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString(),
    modifie_le: new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString(),
    version_enregistrement: 1,
    est_exemple: false,
    est_formation: false,
  });
}

const enregistrements = Array.from({ length: 10_000 }, (_, i) => mouvement(i));
const entrees = preparerEntrees(enregistrements);
const tri = { colonne: 'date_mvt', sens: 'desc' as const };
const decembre = indexMois(2026, 12);

describe('budget de 10 000 mouvements', () => {
  bench('liste simple : tri par date, filtre, indicateurs', () => {
    const affichees = filtrerEntrees(module, trierEntrees(module, entrees, tri), TOUS, '').map((e) => e.enr);
    cartesIndicateurs(module, affichees, 'FCFA');
  });
  bench('vue du mois : tri par date, mois, filtre, indicateurs, bilan par poste, 12 mois', () => {
    const duMois = filtrerParMois(trierEntrees(module, entrees, tri), (e) => e.enr.date_mvt, decembre);
    const affichees = filtrerEntrees(module, duMois, TOUS, '').map((e) => e.enr);
    cartesIndicateurs(module, affichees, 'FCFA');
    bilanMois(affichees);
    soldes12Mois(enregistrements, decembre);
  });
});

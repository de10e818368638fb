// The module list over a household of 10 000 provisions: what a keystroke in the search box costs
// (filter over the already sorted list), and what a full derivation costs (sort, filter, search).
import { bench, describe } from 'vitest';
import { recalculer, trouverModule, type DefinitionModule, type Enregistrement } from '../ui/core/catalogue';
import { filtrerEntrees, listeAffichee, preparerEntrees, trierEntrees, TOUS } from '../ui/workspace/liste';

const module = trouverModule('module1') as DefinitionModule;
const statuts = ['Disponible', 'Stock bas', 'À racheter', 'Épuisé'];
const categories = module.champs.find((c) => c.cle === 'categorie')?.options ?? [];
const produits = ['Riz parfumé', 'Huile végétale', 'Savon de Marseille', 'Farine de manioc', 'Lait en poudre', 'Sucre roux'];

function provision(i: number): Enregistrement {
  const jour = String((i % 28) + 1).padStart(2, '0');
  const mois = String((i % 12) + 1).padStart(2, '0');
  return recalculer(module, {
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    op_uuid: `op-${i}`,
    code_article: `ART-2026-${String(i).padStart(4, '0')}`,
    designation: `${produits[i % produits.length]} n° ${i}`,
    categorie: categories[i % categories.length],
    unite: 'Sac',
    quantite_stock: (i * 7) % 50,
    seuil_alerte: 5,
    prix_unitaire: 500 + ((i * 37) % 20000),
    date_achat: `${jour}/${mois}/${2020 + (i % 7)}`,
    date_peremption: `${jour}/${mois}/2028`,
    lieu_achat: 'Marché Total Brazzaville',
    statut: statuts[i % statuts.length],
    observations: i % 3 ? 'Conservé au sec dans le cellier.' : '',
    cree_le: new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString(),
    modifie_le: new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString(),
    version_enregistrement: 1,
    est_exemple: false,
    est_formation: false,
  });
}

const entrees = preparerEntrees(Array.from({ length: 10_000 }, (_, i) => provision(i)));
const triees = trierEntrees(module, entrees, { colonne: 'designation', sens: 'asc' });

describe('liste de 10 000 provisions', () => {
  bench('frappe dans la recherche (filtre de la liste triée)', () => {
    filtrerEntrees(module, triees, TOUS, 'farine de man');
  });
  bench('filtre + tri texte (collation française) + recherche', () => {
    listeAffichee(module, entrees, { recherche: 'riz', filtreStatut: 'Stock bas', tri: { colonne: 'designation', sens: 'asc' } });
  });
  bench('filtre + tri date + recherche', () => {
    listeAffichee(module, entrees, { recherche: 'cellier', filtreStatut: TOUS, tri: { colonne: 'date_achat', sens: 'desc' } });
  });
  bench('tri numérique', () => {
    trierEntrees(module, entrees, { colonne: 'valeur_stock', sens: 'desc' });
  });
  bench('préparation du texte de recherche (une fois par chargement)', () => {
    preparerEntrees(entrees.map((e) => e.enr));
  });
});

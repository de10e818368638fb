// The interface's part of a CSV import: a file of 5 000 (and 50 000) provision lines read into the
// records sent to the core (UTF-8 check, line cutting, cells, numbers, computed and automatic values).
// The core's part is BM_ImportThroughBridge in store_bench.cpp.
import { bench, describe } from 'vitest';
import { trouverModule, type DefinitionModule, type Enregistrement } from '../ui/core/catalogue';
import { analyserLigne, enregistrementDepuisLigne, lireEntete, texteCsv, texteDepuisOctets } from '../ui/documents/csv';

const module = trouverModule('module1') as DefinitionModule;

function fichier(lignes: number): Uint8Array {
  const enregistrements: Enregistrement[] = [];
  for (let i = 0; i < lignes; i++) {
    enregistrements.push({
      code_article: `ART-2026-${String(i % 10000).padStart(4, '0')}`,
      designation: `Riz parfumé; sac n° ${i}`,
      categorie: 'Céréales & Féculents',
      unite: 'Sac',
      quantite_stock: i % 50,
      seuil_alerte: 5,
      prix_unitaire: 17500,
      date_achat: '24/11/2026',
      lieu_achat: 'Marché Total Brazzaville',
      statut: 'Disponible',
      observations: i % 3 ? 'Conservé au sec\r\ndans le cellier.' : '',
    });
  }
  return new TextEncoder().encode(texteCsv(module, enregistrements));
}

function lire(octets: Uint8Array): Enregistrement[] {
  const { lignes, separateur, colonnes } = lireEntete(module, texteDepuisOctets(octets));
  const maintenant = new Date();
  return lignes.slice(1).map((l) => enregistrementDepuisLigne(module, colonnes, analyserLigne(l, separateur), maintenant));
}

describe('CSV import, interface side', () => {
  const petit = fichier(5000);
  const grand = fichier(50000);
  bench('5 000 lines to records', () => {
    lire(petit);
  });
  bench('50 000 lines to records', () => {
    lire(grand);
  }, { iterations: 5 });
});

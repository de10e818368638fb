// A list document of 100, 500 and 1 000 provisions, from the records to the PDF file on disk:
// request assembly, page description, pdfmake with its fonts (already loaded, as after the first
// document), base64 back to bytes, file written. The cost should grow with the rows, not faster.
//
//   npx vitest bench --run bench/pdf.bench.ts
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, bench, describe } from 'vitest';
import { recalculer, trouverModule, type DefinitionModule, type Enregistrement } from '../ui/core/catalogue';
import { rendreRequete } from '../ui/documents/ecrivain';
import { assemblerRequete } from '../ui/documents/requete';
import { structureParDefaut } from '../ui/lib/montant';

const module = trouverModule('module1') as DefinitionModule;
const statuts = ['Disponible', 'Stock bas', 'À racheter', 'Épuisé'];
const produits = ['Riz parfumé long grain', 'Huile de palme', 'Savon de Marseille', 'Farine de manioc', 'Lait en poudre'];

const provision = (i: number): Enregistrement =>
  recalculer(module, {
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    code_article: `ART-2026-${String(i).padStart(4, '0')}`,
    designation: `${produits[i % produits.length]} n° ${i}`,
    categorie: 'Céréales & Féculents',
    unite: 'Sac',
    quantite_stock: (i * 7) % 50,
    seuil_alerte: 5,
    prix_unitaire: 500 + ((i * 37) % 20000),
    statut: statuts[i % statuts.length],
  });

const dossier = mkdtempSync(join(tmpdir(), 'tavrim-bench-pdf-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

async function documentListe(n: number) {
  const requete = assemblerRequete({
    module,
    structure: structureParDefaut(),
    enregistrements: Array.from({ length: n }, (_, i) => provision(i)),
    titre: `État — ${module.nom}`,
    orientation: 'landscape',
    type: 'liste',
  });
  const base64 = await rendreRequete(requete);
  writeFileSync(join(dossier, `liste-${n}.pdf`), Buffer.from(base64, 'base64'));
}

// The writer and its fonts load once per application run; not part of a document's cost.
beforeAll(() => documentListe(1));

describe('list document to a PDF file, landscape', () => {
  for (const n of [100, 500, 1000]) {
    bench(`${n} rows`, () => documentListe(n), { iterations: 5, warmupIterations: 1, time: 0 });
  }
});

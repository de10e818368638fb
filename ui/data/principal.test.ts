import { describe, expect, it } from 'vitest';
import { sourcePrincipale } from './principal';
import { ECHEC_INATTENDU, type DemandePaiement, type SourceDonnees } from './source';

const PAIEMENT = { personnel_id: 'p', montant: 1, date: '01/01/2026', mode: 'Espèces', avance: false, ajouter_budget: false, op_uuid: 'o', formation: false } satisfies DemandePaiement;

/** Every call of the source, as the screens make them. */
const APPELS: [string, (s: SourceDonnees) => Promise<unknown>][] = [
  ['lireTable', (s) => s.lireTable('provisions_stocks', false)],
  ['enregistrer', (s) => s.enregistrer('provisions_stocks', { id: 'a' }, 1, 'ama', false)],
  ['importer', (s) => s.importer!('provisions_stocks', [{ designation: 'Riz' }], false)],
  ['supprimer', (s) => s.supprimer('provisions_stocks', ['a'], 'ama', false)],
  ['compter', (s) => s.compter()],
  ['payer', (s) => s.payer!(PAIEMENT)],
];

describe('principal data source', () => {
  it('sends the core commands and answers their values', async () => {
    const appels: [string, Record<string, unknown>][] = [];
    const source = sourcePrincipale(async <T,>(commande: string, args: Record<string, unknown>) => {
      appels.push([commande, args]);
      if (commande === 'compter_enregistrements') return { provisions_stocks: 3 } as T;
      if (commande === 'importer_enregistrements') return { crees: 1 } as T;
      return { id: 'a', version_enregistrement: 2 } as T;
    });
    const reponses = [];
    for (const [, appel] of APPELS) reponses.push(await appel(source));
    expect(reponses).toEqual([
      { ok: true, valeur: { id: 'a', version_enregistrement: 2 } },
      { ok: true, valeur: { id: 'a', version_enregistrement: 2 } },
      { ok: true, valeur: 1 },
      { ok: true, valeur: undefined },
      { ok: true, valeur: { module1: 3, module2: 0, module3: 0, module4: 0, module5: 0 } },
      { ok: true, valeur: undefined },
    ]);
    expect(appels.map((a) => a[0])).toEqual([
      'lire_table', 'enregistrer', 'importer_enregistrements', 'supprimer', 'compter_enregistrements', 'enregistrer_paiement',
    ]);
    expect(appels[0][1]).toEqual({ table: 'provisions_stocks', selection: 'reelles' });
    expect(appels[1][1]).toEqual({ table: 'provisions_stocks', enregistrement: { id: 'a' }, formation: false });
  });

  it.each([
    ['a refusal of the core', new Error('Table inconnue : x.'), 'Table inconnue : x.'],
    ['a failure without text', new Error(''), ECHEC_INATTENDU],
    ['something thrown that is not an error', undefined, ECHEC_INATTENDU],
  ])('turns %s into a failure of every call, never a rejection', async (_cas, erreur, message) => {
    const source = sourcePrincipale(async () => {
      throw erreur;
    });
    for (const [nom, appel] of APPELS) {
      const attendu = nom === 'importer' ? { ok: false, message, crees: 0 } : { ok: false, message };
      await expect(appel(source), nom).resolves.toEqual(attendu);
    }
  });

  it('keeps the records an import created before the line the core refused', async () => {
    const source = sourcePrincipale(async <T,>() => ({ crees: 2, echec: { ligne: 3, message: 'Enregistrement n° 3 non enregistré.' } }) as T);
    expect(await source.importer!('provisions_stocks', [{}, {}, {}], false)).toEqual({
      ok: false, message: 'Enregistrement n° 3 non enregistré.', crees: 2,
    });
  });
});

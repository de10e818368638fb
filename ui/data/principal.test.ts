import { describe, expect, it } from 'vitest';
import { sourcePrincipale } from './principal';

describe('principal data source', () => {
  it('sends the core commands and turns refusals into results', async () => {
    const appels: [string, Record<string, unknown>][] = [];
    const source = sourcePrincipale(async <T,>(commande: string, args: Record<string, unknown>) => {
      appels.push([commande, args]);
      if (commande === 'supprimer') throw new Error('Table inconnue : x.');
      if (commande === 'compter_enregistrements') return { provisions_stocks: 3 } as T;
      return { id: 'a', version_enregistrement: 2 } as T;
    });
    expect(await source.enregistrer('provisions_stocks', { id: 'a' }, 1, 'ama', true)).toEqual({
      ok: true,
      enregistrement: { id: 'a', version_enregistrement: 2 },
    });
    expect(await source.supprimer('x', ['a'], 'ama', false)).toEqual({ ok: false, message: 'Table inconnue : x.' });
    const compte = await source.compter();
    expect(compte.module1).toBe(3);
    expect(compte.module5).toBe(0);
    await source.lireTable('provisions_stocks', true);
    expect(appels.map((a) => a[0])).toEqual(['enregistrer', 'supprimer', 'compter_enregistrements', 'lire_table']);
    expect(appels[0][1]).toEqual({ table: 'provisions_stocks', enregistrement: { id: 'a' }, formation: true });
    expect(appels[3][1]).toEqual({ table: 'provisions_stocks', selection: 'formation' });
  });
});

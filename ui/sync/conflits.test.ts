import { describe, expect, it } from 'vitest';
import { lignesComparaison, titreConflits, type EntreeConflit } from './conflits';

const entree = (local: Record<string, unknown>, distant: Record<string, unknown>): EntreeConflit => ({
  table: 'menus_repas',
  id: 'r1',
  local,
  distant,
  source: 'paquet',
});

describe('conflict dialog', () => {
  it('counts the pending entries with the plural from two on', () => {
    expect([3, 2, 1].map(titreConflits)).toEqual([
      'Conflit de synchronisation (3 restants)',
      'Conflit de synchronisation (2 restants)',
      'Conflit de synchronisation (1 restant)',
    ]);
  });

  it('shows local members then distant-only ones, never system fields, and marks what differs', () => {
    const lignes = lignesComparaison(
      entree(
        { id: 'r1', plat_principal: 'Riz', version_enregistrement: 4, modifie_le: 'a', op_uuid: 'x', moment_repas: null },
        { id: 'r1', plat_principal: 'Riz', version_enregistrement: 5, modifie_le: 'b', op_uuid: 'y', note_libre: 'piment' },
      ),
    );
    expect(lignes.map((l) => [l.cle, l.local, l.distant, l.differe])).toEqual([
      ['plat_principal', 'Riz', 'Riz', false],
      ['moment_repas', '—', '—', false],
      ['note_libre', '—', 'piment', true],
    ]);
    expect(lignes[0].champ).toBe('Plat principal');
    expect(lignes[2].champ).toBe('note_libre');
  });

  it('writes amounts as the screens do when the currency is known', () => {
    const lignes = lignesComparaison(
      entree({ id: 'r1', prix_unitaire: 1500, montant_total: null, quantite: 3 }, { id: 'r1', prix_unitaire: '2000', quantite: 3 }),
      'FCFA',
    );
    expect(lignes.map((l) => [l.cle, l.local, l.distant, l.differe])).toEqual([
      ['prix_unitaire', '1 500 FCFA', '2 000 FCFA', true],
      ['montant_total', '—', '—', false],
      ['quantite', '3', '3', false],
    ]);
  });
});

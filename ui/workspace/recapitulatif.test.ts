import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../lib/montant';
import { recapitulatifFiche } from './recapitulatif';
import { module } from './test/fixtures';

const structure = { ...structureParDefaut(), nomOrganisme: 'Famille Ngoma' };

describe('record summary', () => {
  it('lists the filled fields in order, amounts formatted, line breaks kept', () => {
    const enr = { id: 'x', code_agent: 'AGT-1', nom_complet: '  ', quantite: 1, prix_unitaire: 95000, montant_total: 95000, montant_verse: 0, reste_a_payer: 95000, observations: 'Repos\nle dimanche' };
    expect(recapitulatifFiche(enr, module('module4'), structure, 'FCFA')).toBe(
      [
        '*Famille Ngoma — Personnel de maison*',
        '- Code agent\u00a0: AGT-1',
        '- Mois réglés\u00a0: 1',
        '- Salaire mensuel\u00a0: 95 000 FCFA',
        '- Salaire dû\u00a0: 95 000 FCFA',
        '- Payé / Avance\u00a0: 0 FCFA',
        '- Solde à payer\u00a0: 95 000 FCFA',
        '- Repos et remarques\u00a0: Repos\nle dimanche',
      ].join('\n'),
    );
  });

  it('is the heading alone for an empty record', () => {
    expect(recapitulatifFiche({ id: 'x' }, module('module1'), structure, 'FCFA')).toBe('*Famille Ngoma — Provision foyer*');
  });
});

import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../lib/montant';
import { destinataireFiche, recapitulatifFiche } from './recapitulatif';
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

describe('summary recipient', () => {
  const employe = { id: 'e1', nom_complet: 'Mireille Nganga', prix_unitaire: 85000, observations: 'Repos le dimanche' };
  it.each([
    ['a staff number without country code, a Congolese household', { ...employe, telephone: '06 123 45 67' }, 'CG', { nom: 'Mireille Nganga', numero: '+242 06 123 45 67' }],
    ['the same number, a Senegalese household', { ...employe, telephone: '06 123 45 67' }, 'SN', { nom: 'Mireille Nganga', numero: '+221 06 123 45 67' }],
    ['a staff number with its own country code', { ...employe, telephone: '+243 81 234 5678' }, 'CG', { nom: 'Mireille Nganga', numero: '+243 81 234 5678' }],
    ['a staff record without number', employe, 'CG', { nom: 'Mireille Nganga', numero: '' }],
    ['a staff record whose number is only the dialling code', { ...employe, telephone: '+242 ' }, 'CG', { nom: 'Mireille Nganga', numero: '' }],
  ])('%s', (_cas, enr, paysCode, attendu) =>
    expect(destinataireFiche(enr, module('module4'), { ...structure, paysCode })).toEqual(attendu));

  it('is a contact chosen in WhatsApp for a module without a phone field', () => {
    expect(destinataireFiche({ id: 'p', designation: 'Riz', lieu_achat: '06 123 45 67' }, module('module1'), structure)).toEqual({ nom: 'Riz', numero: '' });
  });
});

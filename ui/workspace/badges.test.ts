import { describe, expect, it } from 'vitest';
import { CATALOGUE } from '../core/catalogue';
import { couleurBadge } from './badges';
import { champStatut } from './champs';

describe('status badges', () => {
  it.each([
    ['Payé', 'vert'], ['À payer', 'vert'], ['Validé', 'vert'], ['Terminé', 'vert'], ['Agent ACTIF', 'vert'],
    ['Stock bas', 'orange'], ['Planifié', 'orange'], ['En cours', 'orange'], ['En attente', 'orange'],
    ['Annulée', 'rouge'], ['En retard', 'rouge'], ['Archivé', 'gris'],
    ['Disponible', 'bleu'], ['Servi', 'bleu'], ['', 'bleu'],
  ])('%j is %s', (statut, couleur) => expect(couleurBadge(statut)).toBe(couleur));

  it('gives the catalogue statuses green, orange or blue only', () => {
    const attendus: Record<string, string> = { Payé: 'vert', 'À payer': 'vert', Validé: 'vert', Terminé: 'vert', 'Stock bas': 'orange', Planifié: 'orange', 'En cours': 'orange', 'En attente': 'orange' };
    for (const m of CATALOGUE) {
      for (const statut of champStatut(m)?.options ?? []) expect(couleurBadge(statut)).toBe(attendus[statut] ?? 'bleu');
    }
  });
});

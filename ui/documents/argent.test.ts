import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../lib/montant';
import { bilanMois, soldes12Mois } from '../workspace/budget/bilan';
import { indexMois } from '../workspace/mois';
import { historiquePaie } from '../workspace/paie/historique';
import { requeteBilanMois } from './bilan';
import { construireDefinition } from './page';
import { requeteRecuSalaire } from './recu';

const structure = { ...structureParDefaut(), devise: 'CDF', nomOrganisme: 'Famille Okemba' };
const decembre = indexMois(2026, 12);
const mvt = (date_mvt: string, type_mouvement: string, categorie_foyer: string, montant_mvt: number, statut = 'Payé') => ({
  id: `${date_mvt}-${montant_mvt}`, date_mvt, type_mouvement, categorie_foyer, montant_mvt, statut,
});
const foyer = [
  mvt('01/12/2026', 'Entrée', 'Revenus du foyer', 2500000),
  mvt('03/12/2026', 'Sortie', 'Ration & Marché', 600000),
  mvt('05/12/2026', 'Sortie', 'Scolarité & Santé', 180000, 'En attente'),
  mvt('09/12/2026', 'Sortie', 'Eau / LCDE', 45000, 'À payer'),
  mvt('10/12/2026', 'Sortie', 'Salaires maison', 90000),
];

describe('month budget and its A4 Bilan du mois', () => {
  it('splits spending paid from spending still to pay and totals each category, largest spending first', () => {
    const b = bilanMois(foyer);
    expect([b.entrees, b.payees, b.aPayer, b.solde]).toEqual([2500000, 690000, 225000, 1585000]);
    expect(b.categories.map((c) => c.categorie)).toEqual([
      'Ration & Marché', 'Scolarité & Santé', 'Salaires maison', 'Eau / LCDE', 'Revenus du foyer',
    ]);
  });

  it('gives twelve months of net ending with the month, the year end included', () => {
    const s = soldes12Mois([...foyer, mvt('20/01/2026', 'Sortie', 'Loyer / Charges', 1000), mvt('31/12/2025', 'Entrée', 'x', 7)], decembre);
    expect(s).toHaveLength(12);
    expect(s[0]).toEqual({ mois: indexMois(2026, 1), solde: -1000, nombre: 1 });
    expect(s[11]).toEqual({ mois: decembre, solde: 1585000, nombre: 5 });
  });

  it('writes one row per category and the month\'s signed total', () => {
    const r = requeteBilanMois(bilanMois(foyer), decembre, soldes12Mois(foyer, decembre), structure);
    expect(r.titre).toBe('Bilan du mois — Décembre 2026');
    expect(r.lignes[0]).toEqual(['Ration & Marché', '0 CDF', '600 000 CDF', '0 CDF', '-600 000 CDF', '66 %']);
    expect(r.lignes.at(-1)).toEqual(['Solde de déc. 2026', '', '', '', '+1 585 000 CDF', '']);
    expect(r.ligneTotaux).toEqual(['TOTAL (5)', '2 500 000 CDF', '690 000 CDF', '225 000 CDF', 'Solde +1 585 000 CDF', '100 %']);
  });
});

describe('Reçu de salaire', () => {
  const prisca = {
    id: 'p', code_agent: 'PER-002', nom_complet: 'Prisca Mabiala', poste_maison: 'Nounou / Enfants', date_paie: '28/11/2026',
    quantite: 1, prix_unitaire: 95000, montant_total: 95000, montant_verse: 95000,
    paiements: [
      { id: 'a', date: '14/11/2026', montant: 30000, mode: 'M-Pesa', avance: true },
      { id: 'b', date: '28/12/2026', montant: 65000, mode: 'Wave', avance: false },
    ],
  };

  it('names the employee, the period, the amounts, the mode and both signatures', () => {
    const decembreDePrisca = historiquePaie(prisca).find((m) => m.mois === decembre)!;
    const r = requeteRecuSalaire(prisca, decembreDePrisca, structure);
    expect(r.titre).toBe('Reçu de salaire — Décembre 2026');
    expect(r.reference).toBe('PER-002-202612');
    expect(Object.fromEntries(r.lignes)).toMatchObject({
      'Employé(e)': 'Prisca Mabiala',
      Période: 'Décembre 2026',
      'Salaire brut du mois': '95 000 CDF',
      'Avances déduites (mois précédent)': '30 000 CDF',
      'Montant payé': '65 000 CDF',
      'Reste à payer': '0 CDF',
      'Mode de paiement': 'Wave',
    });
    const texte = JSON.stringify(construireDefinition(r).content);
    expect(texte).toContain("L'employé(e)\u00a0: Prisca Mabiala");
    expect(texte).toContain('Signature et cachet');
  });
});

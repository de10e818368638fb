import { describe, expect, it } from 'vitest';
import { CATALOGUE, type DefinitionModule } from '../core/catalogue';
import {
  MESSAGE_INCOMPLET, badgeModule, messageEvaluation, noter, quatreChiffres, questionsDuModule, resultatsDe,
} from './parcours';

// The module-dependent right answers of questions 1 to 3, for the catalogue as shipped.
const BONNES: Record<string, [string, string, string]> = {
  module1: ['Provision foyer', 'Code article', 'Liste de courses et réapprovisionnement A4'],
  module2: ['Menu / Repas', 'Réf. menu', 'Planning hebdomadaire des menus A4'],
  module3: ['Tâche ménagère', 'Réf. tâche', 'Fiche planning ménage hebdomadaire A4'],
  module4: ['Personnel de maison', 'Code agent', 'Reçu de salaire personnel de maison A4'],
  module5: ['Opération foyer', 'Réf. facture', 'Bilan mensuel des dépenses du foyer A4'],
};

const bonnesReponses = (m: DefinitionModule) => Object.fromEntries(questionsDuModule(m).map((q) => [q.id, q.correcte]));

describe('questions of a module', () => {
  it.each(CATALOGUE.map((m) => [m.id, m] as const))('%s: the catalogue-specific right answers', (id, m) => {
    const questions = questionsDuModule(m);
    expect(questions.map((q) => q.id)).toEqual(['q1', 'q2', 'q3', 'q4', 'q5']);
    expect(questions.slice(0, 3).map((q) => q.options[q.correcte])).toEqual(BONNES[id]);
    expect(questions[0].enonce).toBe(`Quel objet métier principal gère le module « ${m.nom} » ?`);
    expect(questions[3].options[questions[3].correcte]).toBe(
      "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
    );
    expect(questions[4].options[questions[4].correcte]).toBe(
      "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
    );
    // Options keep their order: the right one always sits at the same place.
    expect(questions.map((q) => q.correcte)).toEqual([0, 1, 1, 0, 1]);
  });

  it('falls back to the first field, then "Référence", and to "Document <nom> A4"', () => {
    const base = CATALOGUE[0];
    const sansObligatoire = { ...base, champs: base.champs.map((c) => ({ ...c, obligatoire: false })), documents: [] };
    const q = questionsDuModule(sansObligatoire);
    expect(q[1].options[1]).toBe(base.champs[0].libelle);
    expect(q[2].options[1]).toBe(`Document ${base.nom} A4`);
    expect(questionsDuModule({ ...base, champs: [] })[1].options[1]).toBe('Référence');
  });
});

describe('scoring', () => {
  const m = CATALOGUE[1];
  const justes = bonnesReponses(m);
  const avecFausses = (n: number) =>
    Object.fromEntries(Object.entries(justes).map(([id, i], k) => [id, k < n ? (i + 1) % 3 : i]));

  it.each([
    [0, 20, 5],
    [1, 16, 4],
    [2, 12, 3],
    [5, 0, 0],
  ])('%i wrong answer(s) give %i/20', (fausses, note, bonnes) => {
    expect(noter(questionsDuModule(m), avecFausses(fausses))).toEqual({ complet: true, note, bonnes });
  });

  it('four answers out of five are refused', () => {
    const { q5: _, ...quatre } = justes;
    expect(noter(questionsDuModule(m), quatre)).toEqual({ complet: false });
    expect(MESSAGE_INCOMPLET).toBe('Répondez à l\'ensemble des 5 questions avant de valider votre évaluation.');
  });

  it('the message follows this attempt, not the best note', () => {
    expect(messageEvaluation(m, 16, 4)).toBe(
      `Évaluation réussie pour « ${m.nom} »\u00a0: 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !`,
    );
    expect(messageEvaluation(m, 8, 2)).toBe(
      'Note obtenue\u00a0: 8/20 (2/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.',
    );
  });
});

describe('stored results', () => {
  it('keeps the learner\'s own records and only well-typed values', () => {
    const r = resultatsDe('Awa Okemba', [
      { apprenant_id: 'Awa Okemba', module_id: 'module1', note: 16, reference: 'CERT-DML-MODULE1-0042', date_reussite: '01/12/2026' },
      { apprenant_id: 'Awa Okemba', module_id: 'module2', note: '18', reference: 7 },
      { apprenant_id: 'Paul', module_id: 'module3', note: 20 },
      { apprenant_id: 'Awa Okemba', module_id: 4, note: 20 },
      null,
    ]);
    expect(Object.keys(r)).toEqual(['module1', 'module2']);
    expect(r.module1).toMatchObject({ note: 16, reference: 'CERT-DML-MODULE1-0042', dateReussite: '01/12/2026' });
    expect(r.module2).toEqual({ note: undefined, reference: undefined, dateReussite: undefined, dateDelivrance: undefined });
    expect([undefined, r.module2, { note: 12 }, r.module1].map((x) => badgeModule(x).texte)).toEqual([
      'À commencer', 'À commencer', 'À reprendre', 'Réussi',
    ]);
  });

  it('reference digits are four, uniform, drawn again past 59 999', () => {
    const tirages = [65535, 60000, 59999];
    expect(quatreChiffres((t) => ((t[0] = tirages.shift()!), t))).toBe('9999');
    expect(quatreChiffres((t) => ((t[0] = 7), t))).toBe('0007');
    expect(quatreChiffres()).toMatch(/^\d{4}$/);
  });
});

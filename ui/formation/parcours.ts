// The training course's rules as the screen applies them: the five questions of a module, scoring,
// the pass mark, the messages, and each module's standing from the stored results.
import regles from '../../catalogue/regles.json';
import type { DefinitionModule } from '../core/catalogue';

export const SEUIL_REUSSITE = regles.formation.seuil_reussite;
export const POINTS_PAR_REPONSE = regles.formation.points_par_reponse;
export const NOMBRE_QUESTIONS = regles.formation.questions;

export interface Question {
  id: 'q1' | 'q2' | 'q3' | 'q4' | 'q5';
  enonce: string;
  options: [string, string, string];
  correcte: 0 | 1 | 2;
}

/** The learner's result for one module, as the core stores it. */
export interface ProgressionModule {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: 'reussi' | 'en_cours';
  note: number;
  reference: string;
  date_reussite?: string;
  date_delivrance?: string;
}

/** The five questions of a module, derived from its definition; options always in this order. */
export function questionsDuModule(m: DefinitionModule): Question[] {
  const champ = m.champs.find((c) => c.obligatoire) ?? m.champs[0];
  const document = m.documents[0]?.nom ?? `Document ${m.nom} A4`;
  return [
    {
      id: 'q1',
      enonce: `Quel objet métier principal gère le module « ${m.nom} » ?`,
      options: [m.objetCentral, 'Un compte cloud distant', "Un réglage d'imprimante système"],
      correcte: 0,
    },
    {
      id: 'q2',
      enonce: `Lequel de ces champs appartient au formulaire du module « ${m.nom} » ?`,
      options: ['Clé API distante', champ?.libelle ?? 'Référence', 'Mot de passe serveur'],
      correcte: 1,
    },
    {
      id: 'q3',
      enonce: "Quel document officiel ce module permet-il d'éditer ?",
      options: ['Aucun document', document, 'Une page web externe'],
      correcte: 1,
    },
    {
      id: 'q4',
      enonce: 'Où sont enregistrées vos données saisies en mode formation ?',
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        'Sur un serveur externe sur Internet',
      ],
      correcte: 0,
    },
    {
      id: 'q5',
      enonce: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
      options: [
        'Attendre une connexion Internet obligatoire',
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        'Supprimer la base locale avant chaque saisie',
      ],
      correcte: 1,
    },
  ];
}

export const MESSAGE_INCOMPLET = 'Répondez à l\'ensemble des 5 questions avant de valider votre évaluation.';

export type Notation = { complet: false } | { complet: true; bonnes: number; note: number };

/** Scores the answers (question id → option index): 4 points per correct answer, all five required. */
export function noter(questions: readonly Question[], reponses: Readonly<Record<string, number>>): Notation {
  if (questions.some((q) => typeof reponses[q.id] !== 'number')) return { complet: false };
  const bonnes = questions.filter((q) => reponses[q.id] === q.correcte).length;
  return { complet: true, bonnes, note: bonnes * POINTS_PAR_REPONSE };
}

/** The message of this attempt, from its own score (not the best one kept). */
export function messageEvaluation(m: DefinitionModule, note: number, bonnes: number): string {
  if (note >= SEUIL_REUSSITE)
    return `Évaluation réussie pour « ${m.nom} »\u00a0: ${note}/20 (${bonnes}/5 bonnes réponses). Certificat officiel débloqué !`;
  return `Note obtenue\u00a0: ${note}/20 (${bonnes}/5). Le seuil requis est de ${SEUIL_REUSSITE}/20 — relisez le guide et réessayez.`;
}

/** What the screen keeps of a stored result: a note only when it is a number, dates and reference only as texts. */
export interface Resultat {
  note?: number;
  dateReussite?: string;
  dateDelivrance?: string;
  reference?: string;
}

const texte = (v: unknown) => (typeof v === 'string' ? v : undefined);

/** The learner's results by module id, from whatever the store holds. */
export function resultatsDe(apprenant: string, enregistrements: readonly unknown[]): Record<string, Resultat> {
  const parModule: Record<string, Resultat> = {};
  for (const e of enregistrements) {
    if (!e || typeof e !== 'object') continue;
    const r = e as Record<string, unknown>;
    if (String(r.apprenant_id) !== apprenant || typeof r.module_id !== 'string') continue;
    parModule[r.module_id] = {
      note: typeof r.note === 'number' && Number.isFinite(r.note) ? r.note : undefined,
      dateReussite: texte(r.date_reussite),
      dateDelivrance: texte(r.date_delivrance),
      reference: texte(r.reference),
    };
  }
  return parModule;
}

export const estReussi = (r: Resultat | undefined) => r?.note !== undefined && r.note >= SEUIL_REUSSITE;

export type Badge = { texte: 'À commencer' | 'Réussi' | 'À reprendre'; ton: 'orange' | 'vert' };
export function badgeModule(r: Resultat | undefined): Badge {
  if (r?.note === undefined) return { texte: 'À commencer', ton: 'orange' };
  return estReussi(r) ? { texte: 'Réussi', ton: 'vert' } : { texte: 'À reprendre', ton: 'orange' };
}

/** Four decimal digits from the cryptographic generator (uniform: values past 59 999 are drawn again). */
export function quatreChiffres(aleas: (t: Uint16Array) => Uint16Array = (t) => crypto.getRandomValues(t)): string {
  for (;;) {
    const [v] = aleas(new Uint16Array(1));
    if (v < 60000) return String(v % 10000).padStart(4, '0');
  }
}

/** The diploma's reference, drawn afresh at each opening and never stored. */
export const referenceDiplome = () => `DIPL-DML-${quatreChiffres()}`;

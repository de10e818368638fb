// The shopping list ("Liste de courses") as the household takes it to the market: an A4 document with a
// box to tick per line, a WhatsApp text (one item a line) and a CSV file. Built from the day's
// `courses` (catalogue/aujourdhui.json): what is to buy and how much, and the coming week's menus.
import { BOM, echapperCellule, FIN_DE_LIGNE, SEPARATEUR } from '../documents/csv';
import type { RequeteDocument } from '../documents/types';
import { formaterEntier, formaterMontant, type ProfilStructure } from '../lib/montant';
import type { Courses, LigneCourses, PourMenu } from './aujourdhui';

export const TITRE_COURSES = 'Liste de courses';
export const COURSES_VIDE = 'Rien à acheter.';

export const textePour = (pour: readonly PourMenu[]): string =>
  pour.length === 0 ? '' : `pour\u00a0: ${pour.map((p) => `${p.plat} (${p.date})`).join(', ')}`;

const quantiteUnite = (l: LigneCourses) => `${formaterEntier(l.quantite)}${l.unite ? ` ${l.unite}` : ''}`;

/** The rows the document, the preview and the CSV share: article, quantity, price, amount, dishes. */
export function lignesCourses(c: Courses, devise: string): string[][] {
  const lignes = c.lignes.map((l) => [
    l.titre,
    quantiteUnite(l),
    formaterMontant(l.prix, devise),
    formaterMontant(l.montant, devise),
    textePour(l.pour),
  ]);
  for (const i of c.introuvables) lignes.push([`${i.titre} (${i.reference})`, '—', '—', '—', textePour([i.pour])]);
  return lignes;
}

export const nombreArticles = (c: Courses) => c.lignes.length + c.introuvables.length;

/** The A4 document: the household's header band, a first column of empty boxes to tick, the estimated total. */
export function requeteCourses(c: Courses, structure: ProfilStructure, date: string): RequeteDocument {
  const d = structure.devise;
  return {
    titre: `${TITRE_COURSES} — ${date}`,
    dateDocument: date,
    structure,
    entetes: ['Fait', 'Article', 'Quantité', 'Prix unitaire', 'Montant estimé', 'Pour les menus'],
    lignes: lignesCourses(c, d).map((l) => ['', ...l]),
    ligneTotaux: ['', `TOTAL (${nombreArticles(c)})`, '', 'Total estimé', formaterMontant(c.total, d), ''],
    alignements: ['center', 'left', 'right', 'right', 'right', 'left'],
    colonnesEntieres: [true, false, true, true, true, false],
    caseACocher: true,
    signable: false,
    orientation: 'portrait',
  };
}

/** The WhatsApp text: a title, one item a line, the estimated total. No number: the user picks the contact. */
export function texteWhatsAppCourses(c: Courses, structure: ProfilStructure, date: string): string {
  const d = structure.devise;
  const lignes = [`${TITRE_COURSES} — ${structure.nomOrganisme} (${date})`];
  if (nombreArticles(c) === 0) lignes.push(COURSES_VIDE);
  for (const l of c.lignes) {
    const pour = textePour(l.pour);
    lignes.push(`- ${l.titre}\u00a0: ${quantiteUnite(l)} × ${formaterMontant(l.prix, d)} = ${formaterMontant(l.montant, d)}${pour ? ` (${pour})` : ''}`);
  }
  for (const i of c.introuvables) lignes.push(`- ${i.titre} (${i.reference}) ${textePour([i.pour])}`);
  lignes.push(`Total estimé\u00a0: ${formaterMontant(c.total, d)}`);
  return lignes.join('\n');
}

/** The CSV file (same rules as the module exports: BOM, ";", CR LF, formulas neutralised). */
export function texteCsvCourses(c: Courses): string {
  const entete = ['Article', 'Quantité', 'Unité', 'Prix unitaire', 'Montant estimé', 'Pour les menus'];
  const lignes = [entete.map(echapperCellule).join(SEPARATEUR)];
  for (const l of c.lignes) {
    lignes.push([l.titre, l.quantite, l.unite, l.prix, l.montant, textePour(l.pour)].map(echapperCellule).join(SEPARATEUR));
  }
  for (const i of c.introuvables) {
    lignes.push([`${i.titre} (${i.reference})`, '', '', '', '', textePour([i.pour])].map(echapperCellule).join(SEPARATEUR));
  }
  return BOM + lignes.join(FIN_DE_LIGNE);
}

const dateFichier = (date: string) => date.replace(/\//g, '-');
export const nomFichierCourses = (date: string, extension: 'pdf' | 'csv', instantMs: number = Date.now()): string =>
  extension === 'pdf' ? `liste-de-courses-${dateFichier(date)}-${instantMs}.pdf` : `liste-de-courses-${dateFichier(date)}.csv`;

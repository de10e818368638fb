// Assembling a document request from a module and its records: record sheet, list document, blank form.
// Pure: the caller passes the layout preferences and the date.
import type { DefinitionChamp, DefinitionModule, Enregistrement } from '../core/catalogue';
import { num } from '../core/catalogue';
import { estChampMontant, enTexte } from '../workspace/champs';
import { tientEntiere } from '../workspace/largeurs';
import { formaterMontant, type ProfilStructure } from '../lib/montant';
import { ligneTotauxSignee } from '../workspace/solde';
import {
  dispositionEffective,
  dispositionParDefaut,
  LIGNE_ENTETE,
  type DispositionTableau,
} from './preferences';
import { PROFILS_PAGE, type AlignementH, type Orientation, type RequeteDocument, type TypeDocument } from './types';

/** DD/MM/YYYY in local time. */
export function dateDuJour(maintenant: Date = new Date()): string {
  const d = String(maintenant.getDate()).padStart(2, '0');
  const m = String(maintenant.getMonth() + 1).padStart(2, '0');
  return `${d}/${m}/${maintenant.getFullYear()}`;
}

export interface OptionsAssemblage {
  module: DefinitionModule;
  structure: ProfilStructure;
  enregistrements: readonly Enregistrement[];
  titre: string;
  orientation: Orientation;
  type: TypeDocument;
  signable?: boolean;
  /** The module's table layout (list documents only); default when absent. */
  disposition?: DispositionTableau;
  maintenant?: Date;
}

const idCourt = (enr: Enregistrement): string => enTexte(enr.id).slice(0, 8);

function referenceDe(enr: Enregistrement, cle: string | undefined): string {
  const valeur = cle === undefined ? '' : enTexte(enr[cle]).trim();
  return valeur || idCourt(enr);
}

function texteFiche(champ: DefinitionChamp, valeur: unknown, devise: string): string {
  if (estChampMontant(champ)) return formaterMontant(valeur, devise);
  return enTexte(valeur).trim() || '—';
}

function requeteFiche(o: OptionsAssemblage, enr: Enregistrement): RequeteDocument {
  const paires = o.module.champs.map((c) => [c.libelle, texteFiche(c, enr[c.cle], o.structure.devise)]);
  let entetes: string[];
  let lignes: string[][];
  let largeurs: string[];
  if (o.orientation === 'landscape') {
    const moitie = Math.ceil(paires.length / 2);
    entetes = ['Rubrique', 'Information', 'Rubrique', 'Information'];
    lignes = paires.slice(0, moitie).map((gauche, i) => [...gauche, ...(paires[i + moitie] ?? ['', ''])]);
    largeurs = ['19%', '31%', '19%', '31%'];
  } else {
    entetes = ['Rubrique', 'Information enregistrée'];
    lignes = paires;
    largeurs = ['34%', '66%'];
  }
  return {
    titre: o.titre,
    reference: referenceDe(enr, o.module.colonnes[0]),
    dateDocument: dateDuJour(o.maintenant),
    structure: o.structure,
    entetes,
    lignes,
    alignements: entetes.map((): AlignementH => 'left'),
    largeursColonnes: largeurs,
    signable: o.signable ?? true,
    orientation: o.orientation,
  };
}

/** Read whole on paper: codes, dates, numbers, amounts, statuses and choices among short options. */
export function colonneEntiere(champ: DefinitionChamp | undefined, cle: string, premiere: boolean): boolean {
  if (tientEntiere(champ, cle, premiere)) return true;
  return champ?.type === 'select' && (champ.options ?? []).every((o) => o.length <= 20);
}

/** The list columns, then in landscape further fields (no long texts) up to nine, cut to the page's maximum. */
export function colonnesListe(module: DefinitionModule, orientation: Orientation): string[] {
  const colonnes = [...module.colonnes];
  if (orientation === 'landscape') {
    for (const c of module.champs) {
      if (colonnes.length >= 9) break;
      if (c.type === 'textarea' || colonnes.includes(c.cle)) continue;
      colonnes.push(c.cle);
    }
  }
  return colonnes.slice(0, PROFILS_PAGE[orientation].maxColonnes);
}

function requeteListe(o: OptionsAssemblage): RequeteDocument {
  const { module, structure, enregistrements } = o;
  const disposition = o.disposition ?? dispositionParDefaut();
  const colonnes = colonnesListe(module, o.orientation);
  const champs = colonnes.map((cle) => module.champs.find((c) => c.cle === cle));
  const montants = champs.map((c) => (c ? estChampMontant(c) : false));
  const entetes = colonnes.map((cle, i) => champs[i]?.libelle ?? cle);
  const alignementsEntetes = colonnes.map((cle, i) => dispositionEffective(disposition, LIGNE_ENTETE, cle, champs[i]?.type));
  const alignementsCellules = enregistrements.map((enr) =>
    colonnes.map((cle, i) => dispositionEffective(disposition, enTexte(enr.id), cle, champs[i]?.type)),
  );
  const lignes = enregistrements.map((enr) =>
    colonnes.map((cle, i) => (montants[i] ? formaterMontant(enr[cle], structure.devise) : enTexte(enr[cle]))),
  );
  let ligneTotaux: string[] | undefined;
  if (montants.some(Boolean) && enregistrements.length > 1) {
    ligneTotaux = colonnes.map((cle, i) =>
      montants[i] ? formaterMontant(enregistrements.reduce((s, enr) => s + num(enr[cle]), 0), structure.devise) : '',
    );
    // The label wins over a first column that is itself an amount.
    ligneTotaux[0] = `TOTAL (${enregistrements.length})`;
    // Budget movements: income plus, spending minus, the net named.
    ligneTotaux = ligneTotauxSignee(module, colonnes, enregistrements, structure.devise) ?? ligneTotaux;
  }
  const requete: RequeteDocument = {
    titre: o.titre,
    dateDocument: dateDuJour(o.maintenant),
    structure,
    entetes,
    lignes,
    alignements: alignementsEntetes.map((d) => d.h),
    alignementsEntetes,
    alignementsCellules,
    densiteTableau: disposition.densiteGlobale,
    colonnesEntieres: colonnes.map((cle, i) => colonneEntiere(champs[i], cle, i === 0)),
    signable: o.signable ?? true,
    orientation: o.orientation,
  };
  if (ligneTotaux) requete.ligneTotaux = ligneTotaux;
  if (enregistrements.length === 1) requete.reference = referenceDe(enregistrements[0], colonnes[0]);
  return requete;
}

/** The request behind every export, print and preview of the module workspace. */
export function assemblerRequete(o: OptionsAssemblage): RequeteDocument {
  if (o.type === 'fiche' && o.enregistrements.length === 1) return requeteFiche(o, o.enregistrements[0]);
  if (o.type === 'vierge') return requeteVierge(o.module, o.structure, o.orientation, o.maintenant);
  return requeteListe(o);
}

const LARGEUR_REPERE: Record<Orientation, string> = { portrait: '7.5%', landscape: '5.5%' };
const LARGEUR_REPORTE: Record<Orientation, string> = { portrait: '8%', landscape: '6%' };
const LARGEUR_REF_APP: Record<Orientation, string> = { portrait: '9%', landscape: '7%' };

/** Numbered empty rows to fill by hand, keyed in later. */
export function requeteVierge(
  module: DefinitionModule,
  structure: ProfilStructure,
  orientation: Orientation,
  maintenant?: Date,
): RequeteDocument {
  const profil = PROFILS_PAGE[orientation];
  const champs = module.champs.filter((c) => c.type !== 'calcule').slice(0, profil.maxChampsVierge);
  const lignes = Array.from({ length: profil.lignesVierge }, (_, i) => [
    String(i + 1),
    ...champs.map(() => ''),
    '[ ]',
    '',
  ]);
  return {
    titre: `Fiche de saisie vierge — ${module.nom}`,
    dateDocument: dateDuJour(maintenant),
    structure,
    entetes: ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'],
    lignes,
    // The number and the tick box are narrow; the fields to write by hand share the rest.
    largeursColonnes: [LARGEUR_REPERE[orientation], ...champs.map(() => '*'), LARGEUR_REPORTE[orientation], LARGEUR_REF_APP[orientation]],
    signable: false,
    orientation,
  };
}

export const nomFichierVierge = (idModule: string, orientation: Orientation): string =>
  `fiche-vierge-${idModule}-${orientation}.pdf`;

export const nomFichierExport = (idModule: string, orientation: Orientation, instantMs: number = Date.now()): string =>
  `${idModule}-${orientation}-${instantMs}.pdf`;

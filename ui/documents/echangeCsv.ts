// Export of the displayed list to a CSV file, and import of a CSV file as new records.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import type { SourceDonnees } from '../data/source';
import { base64DepuisTexte } from '../lib/base64';
import { enregistrerFichier } from '../lib/fichiers';
import { MESSAGES_REFUS } from '../security/permissions';
import {
  analyserLigne,
  enregistrementDepuisLigne,
  lireEntete,
  nomFichierCsv,
  NombreRefuse,
  texteCsv,
  texteDepuisOctets,
  TYPE_MIME_CSV,
} from './csv';

export const MESSAGES_CSV = {
  illisible: 'Impossible de lire ce fichier CSV. Vérifiez l\'encodage UTF-8 et les colonnes.',
  vide: 'Le fichier CSV ne contient aucune donnée à importer.',
  refus: MESSAGES_REFUS.import_csv,
} as const;

export function lignesImportees(n: number): string {
  return `${n} ligne(s) importée(s) depuis le fichier CSV.`;
}

export interface CompteRenduCsv {
  ok: boolean;
  message: string;
  /** Records created by an import (also when it stopped on a later line). */
  crees: number;
}

export async function exporterCsv(
  module: DefinitionModule,
  affichees: readonly Enregistrement[],
  maintenant: Date = new Date(),
): Promise<CompteRenduCsv> {
  const fichier = await enregistrerFichier(
    nomFichierCsv(module.id, maintenant),
    TYPE_MIME_CSV,
    base64DepuisTexte(texteCsv(module, affichees)),
    false,
  );
  if (!fichier.ok) return { ok: false, message: fichier.message, crees: 0 };
  return { ok: true, message: `${affichees.length} ligne(s) CSV exportée(s). ${fichier.message}`, crees: 0 };
}

export interface DemandeImport {
  module: DefinitionModule;
  source: SourceDonnees;
  identifiant: string;
  formation: boolean;
  peutEcrire: boolean;
  maintenant?: Date;
}

// Lines turned into records between two pauses, so a very long file leaves the window responsive.
const LIGNES_PAR_TRANCHE = 2000;

const pause = () => new Promise<void>((fin) => setTimeout(fin, 0));

/** A line whose number cell its field does not take: the whole file is refused, naming the row. */
class LigneRefusee extends Error {}

async function enregistrementsDuFichier(demande: DemandeImport, octets: Uint8Array): Promise<Enregistrement[] | null> {
  const { module } = demande;
  const { lignes, numeros, separateur, colonnes } = lireEntete(module, texteDepuisOctets(octets));
  if (lignes.length < 2) return null;
  // Each line takes the clock one millisecond further, so auto codes of one file differ from line to line.
  const debut = (demande.maintenant ?? new Date()).getTime();
  const enregistrements: Enregistrement[] = [];
  for (let i = 1; i < lignes.length; i++) {
    if (i % LIGNES_PAR_TRANCHE === 0) await pause();
    const instant = new Date(debut + i - 1);
    try {
      enregistrements.push(enregistrementDepuisLigne(module, colonnes, analyserLigne(lignes[i], separateur), instant));
    } catch (e) {
      if (e instanceof NombreRefuse) throw new LigneRefusee(`Ligne ${numeros[i]}\u00a0: ${e.message}`);
      throw e;
    }
  }
  return enregistrements;
}

/** One line after another through the save path: a line refused is not counted. */
async function importerLigneParLigne(demande: DemandeImport, enregistrements: Enregistrement[]): Promise<CompteRenduCsv> {
  let crees = 0;
  for (const enr of enregistrements) {
    const resultat = await demande.source.enregistrer(demande.module.table, enr, 0, demande.identifiant, demande.formation);
    if (resultat.ok) crees++;
  }
  return { ok: true, message: lignesImportees(crees), crees };
}

export async function importerCsv(demande: DemandeImport, fichier: Blob): Promise<CompteRenduCsv> {
  if (!demande.peutEcrire) return { ok: false, message: MESSAGES_CSV.refus, crees: 0 };
  let enregistrements: Enregistrement[] | null;
  try {
    enregistrements = await enregistrementsDuFichier(demande, new Uint8Array(await fichier.arrayBuffer()));
  } catch (e) {
    // Nothing is written when a line is refused: the message names the row and the field to mend.
    if (e instanceof LigneRefusee) return { ok: false, message: e.message, crees: 0 };
    // CsvIllisible, or a file the browser could not read at all
    return { ok: false, message: MESSAGES_CSV.illisible, crees: 0 };
  }
  if (!enregistrements) return { ok: false, message: MESSAGES_CSV.vide, crees: 0 };
  const { source, module, formation } = demande;
  if (!source.importer) return importerLigneParLigne(demande, enregistrements);
  const resultat = await source.importer(module.table, enregistrements, formation);
  if (!resultat.ok) return { ok: false, message: MESSAGES_CSV.illisible, crees: resultat.crees };
  return { ok: true, message: lignesImportees(resultat.valeur), crees: resultat.valeur };
}

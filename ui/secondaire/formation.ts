// The Secondary device's own database: training records of the five module tables and training
// results, in the principal's layout. Nothing here ever travels to the Wi-Fi host, so a phone's
// practice never mixes with the household's real records.
import regles from '../../catalogue/regles.json';
import { CATALOGUE, dateDuJour, trouverModule, type DefinitionModule, type Enregistrement } from '../core/catalogue';
import type { SourceFormation } from '../formation/source';
import { NOMBRE_QUESTIONS, POINTS_PAR_REPONSE, SEUIL_REUSSITE, type ProgressionModule } from '../formation/parcours';
import type { Compte } from '../security/session';
import { nouvelUuid } from './hachage';

export const NOM_BASE_APPAREIL = 'tavrim_com_tavrim_domelia';
const VERSION_SCHEMA = 1;
const TABLE_FORMATION = 'formation';
const INDISPONIBLE = "Le stockage local de cet appareil est indisponible (navigation privée ou espace plein).";

/** Index keys of a module table: id, dates and flags, then the first four list columns. */
export function clesIndexModule(m: DefinitionModule): string[] {
  return [...new Set(['id', 'cree_le', 'est_exemple', 'est_formation', ...m.colonnes.slice(0, 4)])];
}

const TABLES_AUTRES: [string, string[]][] = [
  ['comptes', ['id', 'identifiant', 'role', 'actif']],
  ['parametres', ['cle']],
  ['journal', ['id', 'horodatage', 'action', 'cible']],
  ['meta', ['cle']],
  [TABLE_FORMATION, ['id', 'apprenant_id', 'module_id', 'etat']],
];

function creerSchema(base: IDBDatabase): void {
  const tables: [string, string[]][] = [...TABLES_AUTRES, ...CATALOGUE.map((m): [string, string[]] => [m.table, clesIndexModule(m)])];
  for (const [nom, [cle, ...index]] of tables) {
    if (base.objectStoreNames.contains(nom)) continue;
    const magasin = base.createObjectStore(nom, { keyPath: cle });
    for (const i of index) magasin.createIndex(i, i);
  }
}

function attendre<T>(requete: IDBRequest<T>): Promise<T> {
  return new Promise((resoudre, rejeter) => {
    requete.onsuccess = () => resoudre(requete.result);
    requete.onerror = () => rejeter(new Error(INDISPONIBLE));
  });
}

function terminee(transaction: IDBTransaction): Promise<void> {
  return new Promise((resoudre, rejeter) => {
    transaction.oncomplete = () => resoudre();
    transaction.onerror = transaction.onabort = () => rejeter(new Error(INDISPONIBLE));
  });
}

export interface OutilsMagasin {
  maintenant?: () => Date;
  uuid?: () => string;
  /** Random bytes for the certificate reference. */
  aleatoire?: (n: number) => Uint8Array;
}

export interface MagasinAppareil {
  lireEntrainement(table: string): Promise<Enregistrement[]>;
  /** Save record with the training flag: version + 1, creation kept, a repeated op_uuid changes nothing. */
  enregistrerEntrainement(table: string, donnees: Enregistrement): Promise<Enregistrement>;
  supprimer(table: string, ids: string[]): Promise<number>;
  /** Training records per module id. */
  compterEntrainement(): Promise<Record<string, number>>;
  lireProgression(apprenant: string): Promise<ProgressionModule[]>;
  evaluer(apprenant: string, moduleId: string, note: number): Promise<ProgressionModule>;
}

function tableModule(table: string): string {
  if (!CATALOGUE.some((m) => m.table === table)) throw new Error(`Table inconnue : ${table}.`);
  return table;
}

const texte = (v: unknown) => (typeof v === 'string' ? v : '');

export function magasinAppareil(fabrique: IDBFactory | undefined = globalThis.indexedDB, outils: OutilsMagasin = {}): MagasinAppareil {
  const maintenant = outils.maintenant ?? (() => new Date());
  const uuid = outils.uuid ?? nouvelUuid;
  const aleatoire = outils.aleatoire ?? ((n: number) => crypto.getRandomValues(new Uint8Array(n)));
  let ouverture: Promise<IDBDatabase> | null = null;

  function base(): Promise<IDBDatabase> {
    if (!ouverture) {
      ouverture = new Promise<IDBDatabase>((resoudre, rejeter) => {
        if (!fabrique) return rejeter(new Error(INDISPONIBLE));
        const demande = fabrique.open(NOM_BASE_APPAREIL, VERSION_SCHEMA);
        demande.onupgradeneeded = () => creerSchema(demande.result);
        demande.onsuccess = () => resoudre(demande.result);
        demande.onerror = demande.onblocked = () => rejeter(new Error(INDISPONIBLE));
      });
      // A refusal may pass (storage freed, another tab closed): try again at the next call.
      ouverture.catch(() => (ouverture = null));
    }
    return ouverture;
  }

  async function dansTransaction<T>(tables: string, mode: IDBTransactionMode, travail: (m: IDBObjectStore) => Promise<T>): Promise<T> {
    const transaction = (await base()).transaction(tables, mode);
    const fin = terminee(transaction);
    const resultat = await travail(transaction.objectStore(tables));
    await fin;
    return resultat;
  }

  function referenceCertificat(moduleId: string): string {
    for (;;) {
      const [a, b] = aleatoire(2);
      const valeur = (a << 8) | b;
      // Drawn again above the last whole multiple of 10 000, so every four digits are equally likely.
      if (valeur < 60_000) return `${regles.certificat.prefixe}${moduleId.toUpperCase()}-${String(valeur % 10_000).padStart(4, '0')}`;
    }
  }

  async function lireEntrainement(table: string): Promise<Enregistrement[]> {
    const tous = await dansTransaction(tableModule(table), 'readonly', (m) => attendre(m.getAll()));
    return (tous as Enregistrement[]).filter((e) => e.est_formation === true);
  }

  return {
    lireEntrainement,

    async enregistrerEntrainement(table, donnees) {
      return dansTransaction(tableModule(table), 'readwrite', async (m) => {
        const id = texte(donnees.id) || uuid();
        const op = texte(donnees.op_uuid) || uuid();
        const stocke = (await attendre(m.get(id))) as Enregistrement | undefined;
        if (stocke && stocke.op_uuid === op) return stocke;
        const instant = maintenant().toISOString();
        const version = Number(stocke?.version_enregistrement);
        const enregistrement: Enregistrement = {
          ...stocke,
          ...donnees,
          id,
          op_uuid: op,
          version_enregistrement: stocke ? (Number.isInteger(version) && version > 0 ? version : 0) + 1 : 1,
          cree_le: texte(stocke?.cree_le) || instant,
          modifie_le: instant,
          est_formation: true,
        };
        await attendre(m.put(enregistrement));
        return enregistrement;
      });
    },

    async supprimer(table, ids) {
      if (!ids.length) return 0;
      return dansTransaction(tableModule(table), 'readwrite', async (m) => {
        for (const id of ids) await attendre(m.delete(id));
        return ids.length;
      });
    },

    async compterEntrainement() {
      const comptes: Record<string, number> = {};
      for (const m of CATALOGUE) comptes[m.id] = (await lireEntrainement(m.table)).length;
      return comptes;
    },

    async lireProgression(apprenant) {
      const tous = (await dansTransaction(TABLE_FORMATION, 'readonly', (m) =>
        attendre(m.index('apprenant_id').getAll(apprenant)),
      )) as ProgressionModule[];
      const rang = (p: ProgressionModule) => {
        const i = CATALOGUE.findIndex((m) => m.id === p.module_id);
        return i < 0 ? CATALOGUE.length : i;
      };
      return tous.filter((p) => typeof p.module_id === 'string').sort((a, b) => rang(a) - rang(b));
    },

    async evaluer(apprenant, moduleId, note) {
      if (!trouverModule(moduleId)) throw new Error('Module inconnu.');
      const maximum = POINTS_PAR_REPONSE * NOMBRE_QUESTIONS;
      if (!Number.isInteger(note) || note < 0 || note > maximum || note % POINTS_PAR_REPONSE !== 0) {
        throw new Error(`Argument invalide : note doit être un multiple de ${POINTS_PAR_REPONSE} entre 0 et ${maximum}.`);
      }
      return dansTransaction(TABLE_FORMATION, 'readwrite', async (m) => {
        const id = `${apprenant}::${moduleId}`;
        const stocke = ((await attendre(m.get(id))) ?? {}) as Partial<ProgressionModule>;
        const meilleure = Math.max(typeof stocke.note === 'number' ? stocke.note : 0, note);
        const resultat: ProgressionModule = {
          id,
          apprenant_id: apprenant,
          module_id: moduleId,
          etat: meilleure >= SEUIL_REUSSITE ? 'reussi' : 'en_cours',
          note: meilleure,
          reference: texte(stocke.reference) || referenceCertificat(moduleId),
        };
        let reussite = texte(stocke.date_reussite);
        let delivrance = texte(stocke.date_delivrance);
        if (meilleure >= SEUIL_REUSSITE) {
          const aujourdhui = dateDuJour(maintenant());
          reussite ||= aujourdhui;
          delivrance ||= aujourdhui;
        }
        if (reussite) resultat.date_reussite = reussite;
        if (delivrance) resultat.date_delivrance = delivrance;
        await attendre(m.put(resultat));
        return resultat;
      });
    },
  };
}

/** The learner is named by the account's full name, or its identifiant without one. */
export function apprenantDe(compte: Compte | null): string {
  return compte?.nom_complet || compte?.identifiant || '';
}

/** The Training screen on a Secondary device: the learner is the account logged in over Wi-Fi. */
export function sourceFormationSecondaire(apprenant: () => string, magasin: MagasinAppareil = magasinAppareil()): SourceFormation {
  return {
    async lire() {
      const nom = apprenant();
      return { apprenant: nom, progression: await magasin.lireProgression(nom) };
    },
    evaluer: (moduleId, note) => magasin.evaluer(apprenant(), moduleId, note),
    compterEntrainement: () => magasin.compterEntrainement(),
  };
}

// The Secondary device's session with the Wi-Fi host: the token, the account, the received tables,
// the connection indicator, writes, the offline queue and its replay. Exchanges that touch the queue
// or the received tables run one at a time, so the 4-second cycle and a user's write never interleave
// and queued operations always reach the host in the order they were made.
import type { Enregistrement } from '../core/catalogue';
import { structureDepuis } from '../lib/montant';
import type { Compte } from '../security/session';
import { versionDe, type EntreeConflit } from '../sync/conflits';
import { SESSION_REVOQUEE_ENVOI, creerApiWifi, type ApiWifi, type ReponseEnvoi, type ReponseLecture } from './api';
import {
  CLE_JETON_SECONDAIRE,
  type ClientSecondaire,
  type EtatSecondaire,
  type EvenementsSecondaire,
  type Operation,
  type ResultatEcriture,
} from './contrat';
import { copieHote, type CopieHote, type Marqueur } from './copieHote';
import { fileAttente, type FileAttente } from './fileAttente';
import { nouvelUuid } from './hachage';
import { ecrireCle, lireCle, retirerCle, stockageLocal, stockageSession, type Stockage } from './stockage';
import { superposer } from './superposition';

export const SESSION_NON_ACTIVE = 'Session Wi-Fi non active.';
export const REVOQUEE_LECTURE = 'Votre session a été révoquée ou a expiré.';
export const REVOQUEE_ECRITURE = 'Session révoquée ou expirée par le Propriétaire.';
export const ECRITURE_HORS_LIGNE = 'Hors ligne\u00a0: opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';
export const ECRITURE_CONFLIT = 'Conflit de version détecté (HTTP 409)\u00a0: choisissez la version à conserver.';
export const ECRITURE_REFUSEE = "Action refusée par l'appareil maître.";
export const FILE_PLEINE =
  "Hors ligne, et le navigateur refuse de garder l'opération en attente (mémoire pleine ou navigation privée)\u00a0: elle n'a pas été enregistrée.";
export const FORCAGE_SANS_RESEAU =
  "Appareil maître injoignable\u00a0: votre version locale n'a pas été envoyée. Les modifications en attente de cette fiche restent dans la file et seront renvoyées au retour du Wi-Fi.";

export interface DependancesClient {
  api?: ApiWifi;
  /** Where the offline queue lives (local storage by default). */
  stockageFile?: Stockage | null;
  session?: Stockage | null;
  uuid?: () => string;
  maintenant?: () => Date;
}

/** The client, and what it holds of the host beyond the screens' state. */
export type ClientSecondaireComplet = ClientSecondaire & {
  /** The host's deletion markers as last received (none before the first answer). */
  marqueurs(): Marqueur[];
};

function estObjet(v: unknown): v is Enregistrement {
  return !!v && typeof v === 'object' && !Array.isArray(v);
}

/** The account as the host sent it, with the members the screens read made safe; null when it names no one. */
export function compteDepuis(v: unknown): Compte | null {
  if (!estObjet(v) || typeof v.identifiant !== 'string' || !v.identifiant) return null;
  const texte = (x: unknown) => (typeof x === 'string' ? x : '');
  return {
    ...v,
    id: texte(v.id),
    identifiant: v.identifiant,
    nom_complet: texte(v.nom_complet),
    role: texte(v.role) || 'lecteur',
    actif: v.actif === true,
  };
}

export function creerClientSecondaire(evenements: EvenementsSecondaire, dependances: DependancesClient = {}): ClientSecondaireComplet {
  const session = dependances.session === undefined ? stockageSession() : dependances.session;
  const api = dependances.api ?? creerApiWifi({ session });
  const file: FileAttente = fileAttente(
    dependances.stockageFile === undefined ? stockageLocal() : dependances.stockageFile,
    () => compte?.identifiant ?? null,
  );
  const uuid = dependances.uuid ?? nouvelUuid;
  const maintenant = dependances.maintenant ?? (() => new Date());

  let jeton: string | null = null;
  // Bumped whenever the session starts or ends: an answer that arrives for an older session is dropped.
  let seance = 0;
  let compte: Compte | null = null;
  let structure = structureDepuis(undefined);
  // The host's module tables and markers as last received, before the queue is laid over them.
  let hote: CopieHote | null = null;
  let etiquette: string | undefined;
  let enLigne = true;
  let versionTables = 0;
  // What the lists see, laid over again only when the host's tables or the queue changed.
  let tablesVues: Record<string, Enregistrement[]> | null = null;
  let fileVue = '';
  let etat = construire(file.lire());

  function construire(operations: Operation[]): EtatSecondaire {
    return {
      connecte: jeton !== null && compte !== null,
      compte,
      structure,
      tables: tablesVues,
      versionTables,
      enLigne,
      enAttente: operations.length,
    };
  }

  function publier(tablesChangees = false): void {
    const operations = file.lire();
    const texte = JSON.stringify(operations);
    if (tablesChangees || texte !== fileVue) {
      tablesVues = hote ? superposer(hote.tables(), operations, hote) : null;
      fileVue = texte;
      versionTables++;
    }
    etat = construire(operations);
    evenements.changement(etat);
  }

  function oublier(): void {
    retirerCle(session, CLE_JETON_SECONDAIRE);
    seance++;
    jeton = null;
    compte = null;
    hote = null;
    etiquette = undefined;
  }

  function perdreSession(message: string): void {
    oublier();
    publier(true);
    evenements.sessionPerdue(message);
  }

  // One exchange with the queue or the tables at a time, in call order.
  let chaine: Promise<unknown> = Promise.resolve();
  function enSerie<T>(travail: () => Promise<T>): Promise<T> {
    const suite = chaine.then(travail, travail);
    chaine = suite.catch(() => undefined);
    return suite;
  }

  /**
   * A read answer taken in: a full one replaces the host copy, a difference is merged into it (the
   * profile only when sent). False when it was a difference this device cannot merge.
   */
  function recevoir(reponse: ReponseLecture): { lu: boolean; tablesChangees: boolean } {
    const { difference } = reponse;
    if (difference && !hote) return { lu: false, tablesChangees: false };
    if (!difference || reponse.structure !== undefined) structure = structureDepuis(reponse.structure);
    compte = compteDepuis(reponse.compte) ?? compte;
    etiquette = reponse.etiquette;
    if (difference && hote) return { lu: true, tablesChangees: hote.fusionner(difference) };
    if (reponse.tables !== undefined) hote = copieHote(reponse.tables, reponse.tombstones);
    return { lu: true, tablesChangees: true };
  }

  async function lire(s: number, depuis: string | undefined): Promise<ReponseLecture | null> {
    if (!jeton) return null;
    const reponse = await api.lireDonnees(jeton, depuis);
    return s === seance ? reponse : null;
  }

  async function rafraichir(): Promise<void> {
    const s = seance;
    let reponse = await lire(s, hote ? etiquette : undefined);
    // A difference that cannot be merged: the whole household once more, without a tag.
    if (reponse && (reponse.differenceIllisible || (reponse.difference && !hote))) {
      etiquette = undefined;
      reponse = await lire(s, undefined);
    }
    if (!reponse) return;
    if (reponse.revoque) return perdreSession(reponse.erreur || REVOQUEE_LECTURE);
    const recu = !reponse.ok || reponse.inchange ? null : recevoir(reponse);
    enLigne = reponse.ok && recu?.lu !== false;
    publier(recu?.tablesChangees === true);
  }

  function conflitDe(op: Operation, reponse: ReponseEnvoi): EntreeConflit | null {
    if (!reponse.conflit || !estObjet(reponse.current) || !estObjet(op.record)) return null;
    return { id: String(op.record.id ?? ''), table: op.table, local: op.record, distant: reponse.current, source: 'wifi' };
  }

  async function rejouer(): Promise<void> {
    const operations = file.lire();
    if (!operations.length || !jeton) return;
    const faites = new Set<string>();
    const conflits: EntreeConflit[] = [];
    let toutesRepondues = true;
    const s = seance;
    for (const op of operations) {
      const reponse = await api.envoyer(jeton, op, false);
      // Sent operations need no record: the host ignores an op_uuid it already applied.
      if (s !== seance) return;
      if (reponse.revoque) return perdreSession(reponse.erreur || SESSION_REVOQUEE_ENVOI);
      if (reponse.horsLigne) {
        enLigne = false;
        toutesRepondues = false;
        break;
      }
      const conflit = conflitDe(op, reponse);
      if (conflit) conflits.push(conflit);
      // Accepted, already applied or refused: a refusal (role, missing member) would be refused again.
      faites.add(op.op_uuid);
    }
    file.ecrire(file.lire().filter((o) => !faites.has(o.op_uuid)));
    if (conflits.length) evenements.conflits(conflits);
    if (toutesRepondues) {
      enLigne = true;
      await rafraichir();
    } else {
      publier(true);
    }
  }

  // A revoked session ends here; any other refusal leaves the session as it is.
  function echec(reponse: ReponseEnvoi): { ok: false; message: string } {
    if (reponse.revoque) {
      const message = reponse.erreur || REVOQUEE_ECRITURE;
      perdreSession(message);
      return { ok: false, message };
    }
    enLigne = true;
    publier();
    return { ok: false, message: reponse.erreur || ECRITURE_REFUSEE };
  }

  async function ecrire(demande: Parameters<ClientSecondaire['ecrire']>[0]): Promise<ResultatEcriture> {
    if (!jeton) return { ok: false, message: SESSION_NON_ACTIVE };
    const opRecord = demande.record?.op_uuid;
    const op: Operation = {
      op_uuid: demande.op_uuid || (typeof opRecord === 'string' && opRecord ? opRecord : uuid()),
      type: demande.type,
      table: demande.table,
      cree_le: maintenant().toISOString(),
    };
    if (demande.record !== undefined) op.record = demande.record;
    if (demande.id !== undefined) op.id = demande.id;
    if (demande.base_version !== undefined) op.base_version = demande.base_version;

    // Older operations still waiting go first; while they cannot reach the host, this one waits behind them.
    const s = seance;
    if (file.lire().length) await rejouer();
    if (!jeton || s !== seance) return { ok: false, message: SESSION_NON_ACTIVE };
    const reponse: ReponseEnvoi = file.lire().length
      ? { ok: false, horsLigne: true }
      : await api.envoyer(jeton, op, false);
    if (s !== seance) return { ok: false, message: SESSION_NON_ACTIVE };

    if (reponse.revoque) return echec(reponse);
    if (reponse.horsLigne) {
      enLigne = false;
      file.ajouter(op);
      // Reported as done only once it is really kept for the replay.
      const gardee = file.lire().some((o) => o.op_uuid === op.op_uuid);
      publier(true);
      if (!gardee) return { ok: false, message: FILE_PLEINE };
      return { ok: true, horsLigne: true, record: op.record, message: ECRITURE_HORS_LIGNE };
    }
    const conflit = conflitDe(op, reponse);
    if (conflit) {
      enLigne = true;
      publier();
      evenements.conflits([conflit]);
      return { ok: false, conflit: true, message: ECRITURE_CONFLIT };
    }
    if (reponse.ok) {
      enLigne = true;
      await rafraichir();
      return { ok: true, record: estObjet(reponse.record) ? reponse.record : op.record, message: '' };
    }
    return echec(reponse);
  }

  async function resoudre(entree: EntreeConflit, choix: 'local' | 'distant'): Promise<{ ok: boolean; message: string }> {
    const court = entree.id.slice(0, 10);
    if (choix === 'local') {
      if (!jeton) return { ok: false, message: SESSION_NON_ACTIVE };
      const op: Operation = {
        op_uuid: uuid(),
        type: 'upsert',
        table: entree.table,
        record: entree.local,
        base_version: versionDe(entree.distant),
        cree_le: maintenant().toISOString(),
      };
      const s = seance;
      const reponse = await api.envoyer(jeton, op, true);
      if (s !== seance) return { ok: false, message: SESSION_NON_ACTIVE };
      if (reponse.revoque) return echec(reponse);
      if (reponse.horsLigne) {
        // The queued edits of this record stay, so the next replay brings the choice back.
        enLigne = false;
        publier();
        return { ok: false, message: FORCAGE_SANS_RESEAU };
      }
      if (!reponse.ok) return echec(reponse);
    }
    file.abandonner(entree.table, entree.id);
    if (jeton) await rafraichir();
    else publier(true);
    return {
      ok: true,
      message: `Conflit résolu sur ${court} (${choix === 'local' ? 'version locale conservée' : 'version distante appliquée'}).`,
    };
  }

  // The 4-second cycle and "Synchroniser" share one pending run, so a host that answers slowly never
  // piles up a backlog of cycles.
  let cycle: Promise<void> | null = null;
  async function tour(): Promise<void> {
    if (!jeton || !compte) return;
    if (file.lire().length) await rejouer();
    else await rafraichir();
  }
  function synchroniser(): Promise<void> {
    cycle ??= enSerie(tour).finally(() => {
      cycle = null;
    });
    return cycle;
  }

  return {
    etat: () => etat,

    marqueurs: () => hote?.marqueurs() ?? [],

    reprendre: () =>
      enSerie(async () => {
        const stocke = lireCle(session, CLE_JETON_SECONDAIRE);
        if (!stocke) return { ok: false };
        const s = seance;
        const reponse = await api.lireDonnees(stocke);
        if (s !== seance) return { ok: false };
        const recu = compteDepuis(reponse.compte);
        if (reponse.ok && recu && !reponse.difference) {
          jeton = stocke;
          hote = null;
          recevoir(reponse);
          enLigne = true;
          publier(true);
          return { ok: true };
        }
        oublier();
        publier(true);
        return reponse.erreur ? { ok: false, erreur: reponse.erreur } : { ok: false };
      }),

    connecter(nouveauJeton, nouveauCompte, nouvelleStructure) {
      // The session is installed at once; what an older session still had in flight is dropped.
      oublier();
      ecrireCle(session, CLE_JETON_SECONDAIRE, nouveauJeton);
      jeton = nouveauJeton;
      compte = compteDepuis(nouveauCompte) ?? nouveauCompte;
      structure = structureDepuis(nouvelleStructure);
      enLigne = true;
      publier(true);
      return enSerie(tour);
    },

    synchroniser,

    ecrire: (demande) => enSerie(() => ecrire(demande)),

    resoudreConflit: (entree, choix) => enSerie(() => resoudre(entree, choix)),

    async deconnecter() {
      // Not queued behind a slow exchange: logging out must take effect at once.
      const ancien = jeton;
      oublier();
      publier(true);
      await api.deconnexion(ancien);
    },
  };
}

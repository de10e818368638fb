// The Wi-Fi host's API as a Secondary device calls it: every request goes to the page's own origin,
// declares JSON and is never cached. Answers are hostile until read: an unreadable body or a lost
// network becomes a plain result object, never an exception in a screen.
import type { Enregistrement } from '../core/catalogue';
import { estMarqueur, type DifferenceRecue, type Marqueur } from './copieHote';
import { CLE_JETON_SECONDAIRE, type Operation } from './contrat';
import * as hachageParDefaut from './hachage';
import { ecrireCle, retirerCle, stockageSession, type Stockage } from './stockage';

/** What the host answered, members unchecked except `ok` (true only when the JSON value is true). */
export interface ReponseHote {
  ok: boolean;
  erreur?: string;
  [membre: string]: unknown;
}

export interface ReponseLecture extends ReponseHote {
  revoque?: boolean;
  /** The host says nothing changed since the tag sent: keep the received tables. */
  inchange?: boolean;
  etiquette?: string;
  /** Only what changed since the tag sent, checked (the answer's `tables` and `tombstones` are in it). */
  difference?: DifferenceRecue;
  /** The host said it answered with a difference, but what came cannot be merged: ask for everything. */
  differenceIllisible?: boolean;
}

export interface ReponseEnvoi extends ReponseHote {
  revoque?: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  current?: unknown;
  record?: unknown;
}

export interface DemandeConnexion {
  identifiant: string;
  sel: string;
  pin: string;
  motDePasse: string;
  codeInvite: string;
  nouveauPin: string;
  nouveauMotDePasse: string;
  libelleAppareil: string;
}

export interface DependancesApi {
  fetch?: typeof fetch;
  session?: Stockage | null;
  hachage?: {
    hacherIdentifiant(secret: string, selHex: string): Promise<string>;
    nouveauSel(): string;
    preuveDefi?(hashHex: string, defi: string): Promise<string>;
  };
  /** A request without an answer after this long counts as no answer. */
  delaiMs?: number;
  /** The same for the data, which may weigh megabytes on a slow Wi-Fi. */
  delaiLectureMs?: number;
}

export interface ApiWifi {
  rejoindre(code: string, libelleAppareil: string): Promise<ReponseHote | null>;
  sel(identifiant: string): Promise<ReponseHote | null>;
  login(demande: DemandeConnexion): Promise<ReponseHote | null>;
  lireDonnees(jeton: string, etiquette?: string): Promise<ReponseLecture>;
  envoyer(jeton: string, operation: Operation, force: boolean): Promise<ReponseEnvoi>;
  deconnexion(jeton: string | null): Promise<void>;
}

export const RESEAU_INACCESSIBLE = 'Réseau Wi-Fi temporairement inaccessible.';
export const SESSION_EXPIREE_LECTURE = 'Session expirée ou révoquée par le Propriétaire.';
export const SESSION_REVOQUEE_ENVOI = 'Session révoquée ou expirée.';
export const REFUS_ROLE = 'Action refusée pour votre rôle.';
export const CONFLIT_VERSION = 'Conflit de version.';
export const HACHAGE_IMPOSSIBLE = "Le calcul sécurisé de vos identifiants a échoué sur cet appareil\u00a0: rechargez la page et réessayez.";
export const HORS_LIGNE_ENVOI = 'Hors ligne\u00a0: opération mise en attente de synchronisation.';

const DELAI_PAR_DEFAUT_MS = 15_000;

// Bounds of a difference answer: a host that sends more than this is not sending what changed.
export const DIFFERENCE_MAX_TABLES = 64;
export const DIFFERENCE_MAX_ELEMENTS = 200_000;
export const DIFFERENCE_MAX_ID = 256;

const estObjetSimple = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);
const idValable = (v: unknown): v is string => typeof v === 'string' && v !== '' && v.length <= DIFFERENCE_MAX_ID;

/**
 * The changed records and markers of a difference answer, or null when any part is not what the
 * protocol says: `tables` an object of at most 64 lists of records with a text id, `tombstones` a
 * list of markers naming a table and an id, 200 000 elements at most in all, ids of 256 characters
 * at most. Nothing is merged from an answer that fails, so a bad one cannot leave half its changes.
 */
export function lireDifference(corps: Record<string, unknown>): DifferenceRecue | null {
  const tablesRecues = corps.tables ?? {};
  const marqueursRecus = corps.tombstones ?? [];
  if (!estObjetSimple(tablesRecues) || !Array.isArray(marqueursRecus)) return null;
  const noms = Object.keys(tablesRecues);
  if (noms.length > DIFFERENCE_MAX_TABLES) return null;
  let elements = marqueursRecus.length;
  if (elements > DIFFERENCE_MAX_ELEMENTS) return null;
  // Without a prototype: a table named "__proto__" stays a plain member.
  const tables = Object.create(null) as Record<string, Enregistrement[]>;
  for (const nom of noms) {
    const liste = tablesRecues[nom];
    if (!Array.isArray(liste)) return null;
    elements += liste.length;
    if (elements > DIFFERENCE_MAX_ELEMENTS) return null;
    for (const e of liste) if (!estObjetSimple(e) || !idValable(e.id)) return null;
    tables[nom] = liste as Enregistrement[];
  }
  for (const m of marqueursRecus) if (!estMarqueur(m) || !m.table || !idValable(m.id)) return null;
  return { tables, tombstones: marqueursRecus as Marqueur[] };
}
const DELAI_LECTURE_PAR_DEFAUT_MS = 60_000;

/**
 * A request to the page's own origin, never cached, given up after `delaiMs`: a phone whose Wi-Fi
 * vanished would otherwise wait for the system's own connection timeout. Rejects when no answer came.
 */
export async function requeteAvecDelai(
  appeler: typeof fetch,
  chemin: string,
  delaiMs: number,
  init: RequestInit = {},
): Promise<Response> {
  const arret = new AbortController();
  const minuterie = setTimeout(() => arret.abort(), delaiMs);
  try {
    return await appeler(chemin, { ...init, cache: 'no-store', credentials: 'same-origin', signal: arret.signal });
  } finally {
    clearTimeout(minuterie);
  }
}

/** How the device names itself to the host, from the browser's user agent. */
export function libelleAppareil(userAgent: string): string {
  if (/android/i.test(userAgent)) return 'Téléphone / Tablette Android';
  if (/iPhone|iPad|iOS/.test(userAgent)) return 'iPhone / iPad';
  if (userAgent.includes('Windows')) return 'Ordinateur Windows';
  if (userAgent.includes('Mac')) return 'Ordinateur Mac';
  return 'Navigateur collaborateur';
}

/** The answer as the host gave it; `null` body when it was not a JSON object. */
interface Echange {
  statut: number;
  corps: Record<string, unknown> | null;
}

function versReponse(corps: Record<string, unknown>): ReponseHote {
  const reponse: ReponseHote = { ...corps, ok: corps.ok === true };
  if (typeof corps.erreur === 'string' && corps.erreur) reponse.erreur = corps.erreur;
  else delete reponse.erreur;
  return reponse;
}

function erreurDe(echange: Echange, repli: string): string {
  const e = echange.corps?.erreur;
  return typeof e === 'string' && e ? e : repli;
}

export function creerApiWifi(dependances: DependancesApi = {}): ApiWifi {
  const session = dependances.session === undefined ? stockageSession() : dependances.session;
  const hachage = dependances.hachage ?? hachageParDefaut;
  const delaiMs = dependances.delaiMs ?? DELAI_PAR_DEFAUT_MS;
  const delaiLectureMs = dependances.delaiLectureMs ?? DELAI_LECTURE_PAR_DEFAUT_MS;

  /** `null` when no answer came (network error or too slow). */
  async function echanger(
    chemin: string,
    options: { methode?: 'GET' | 'POST'; corps?: unknown; jeton?: string | null; delai?: number } = {},
  ): Promise<Echange | null> {
    const appeler = dependances.fetch ?? globalThis.fetch;
    const entetes: Record<string, string> = { Accept: 'application/json' };
    if (options.corps !== undefined) entetes['Content-Type'] = 'application/json';
    if (options.jeton) entetes.Authorization = `Bearer ${options.jeton}`;
    try {
      const reponse = await requeteAvecDelai(appeler, chemin, options.delai ?? delaiMs, {
        method: options.methode ?? 'GET',
        headers: entetes,
        body: options.corps === undefined ? undefined : JSON.stringify(options.corps),
      });
      let corps: Record<string, unknown> | null = null;
      try {
        const lu: unknown = await reponse.json();
        if (lu && typeof lu === 'object' && !Array.isArray(lu)) corps = lu as Record<string, unknown>;
      } catch {
        corps = null;
      }
      return { statut: reponse.status, corps };
    } catch {
      return null;
    }
  }

  // Join, salt and login: no answer is `null`; an unreadable answer is a refusal without a text, so the
  // screen shows its own fallback.
  const simple = (echange: Echange | null): ReponseHote | null =>
    echange === null ? null : versReponse(echange.corps ?? { ok: false });

  return {
    async rejoindre(code, libelle) {
      return simple(
        await echanger('/api/wifi/rejoindre', { methode: 'POST', corps: { code: code.trim(), device_label: libelle } }),
      );
    },

    async sel(identifiant) {
      const valeur = encodeURIComponent(identifiant.trim().toLowerCase());
      return simple(await echanger(`/api/wifi/salt?identifiant=${valeur}`));
    },

    async login(d) {
      // Two hashes for one account run one after the other: each is a long derivation.
      let pinHash = '';
      let mdpHash = '';
      let nouveauSel = '';
      let nouveauPinHash = '';
      let nouveauMdpHash = '';
      try {
        pinHash = await hachage.hacherIdentifiant(d.pin, d.sel);
        if (d.motDePasse) mdpHash = await hachage.hacherIdentifiant(d.motDePasse, d.sel);
        if (/^\d{6}$/.test(d.nouveauPin)) {
          nouveauSel = hachage.nouveauSel();
          nouveauPinHash = await hachage.hacherIdentifiant(d.nouveauPin, nouveauSel);
          if (d.nouveauMotDePasse.length >= 6) nouveauMdpHash = await hachage.hacherIdentifiant(d.nouveauMotDePasse, nouveauSel);
        }
      } catch {
        return { ok: false, erreur: HACHAGE_IMPOSSIBLE };
      }
      // The challenge login: the host's one-time challenge, signed with each hash, instead of the
      // hashes themselves, which anyone on the Wi-Fi could read and send again. A host that draws
      // no challenge gets the plain login.
      let preuves: Record<string, string> = { pin_hash_hex: pinHash, mot_de_passe_hash_hex: mdpHash };
      const defi = (await echanger('/api/wifi/defi', { methode: 'POST', corps: {} }))?.corps?.defi;
      if (typeof defi === 'string' && /^[0-9a-f]{64}$/.test(defi)) {
        try {
          const preuve = hachage.preuveDefi ?? hachageParDefaut.preuveDefi;
          preuves = {
            defi,
            pin_preuve_hex: await preuve(pinHash, defi),
            mot_de_passe_preuve_hex: mdpHash ? await preuve(mdpHash, defi) : '',
          };
        } catch {
          return { ok: false, erreur: HACHAGE_IMPOSSIBLE };
        }
      }
      const reponse = simple(
        await echanger('/api/wifi/login', {
          methode: 'POST',
          corps: {
            identifiant: d.identifiant.trim().toLowerCase(),
            ...preuves,
            code_invite: d.codeInvite,
            nouveau_sel_hex: nouveauSel,
            nouveau_pin_hash_hex: nouveauPinHash,
            nouveau_mdp_hash_hex: nouveauMdpHash,
            device_label: d.libelleAppareil,
          },
        }),
      );
      if (reponse?.ok && typeof reponse.token === 'string' && reponse.token) {
        ecrireCle(session, CLE_JETON_SECONDAIRE, reponse.token);
      }
      return reponse;
    },

    async lireDonnees(jeton, etiquette) {
      // The host hands out a tag only to a request that names one; an empty one asks for the first.
      const requete = `/api/wifi/snapshot?depuis=${encodeURIComponent(etiquette ?? '')}`;
      const echange = await echanger(requete, { jeton, delai: delaiLectureMs });
      if (echange === null) return { ok: false, erreur: RESEAU_INACCESSIBLE };
      if (echange.statut === 401 || echange.statut === 403) {
        return { ok: false, revoque: true, erreur: erreurDe(echange, SESSION_EXPIREE_LECTURE) };
      }
      // Whatever is not a JSON object (a proxy page, a cut answer) tells nothing about the host's data.
      if (echange.corps === null) return { ok: false, erreur: RESEAU_INACCESSIBLE };
      const reponse: ReponseLecture = versReponse(echange.corps);
      if (echange.corps.inchange === true) reponse.inchange = true;
      else delete reponse.inchange;
      if (typeof echange.corps.etiquette === 'string' && echange.corps.etiquette) reponse.etiquette = echange.corps.etiquette;
      else delete reponse.etiquette;
      delete reponse.difference;
      delete reponse.differenceIllisible;
      if (echange.corps.difference === true && reponse.ok && !reponse.inchange) {
        // Only changes: worth nothing without the tag that follows them, or against no tag at all.
        const difference = etiquette && reponse.etiquette ? lireDifference(echange.corps) : null;
        if (!difference) return { ok: false, differenceIllisible: true, erreur: RESEAU_INACCESSIBLE };
        reponse.difference = difference;
        delete reponse.tables;
        delete reponse.tombstones;
      }
      return reponse;
    },

    async envoyer(jeton, operation, force) {
      const echange = await echanger('/api/wifi/mutate', { methode: 'POST', corps: { ...operation, force }, jeton });
      const horsLigne: ReponseEnvoi = { ok: false, horsLigne: true, erreur: HORS_LIGNE_ENVOI };
      if (echange === null) return horsLigne;
      const { statut, corps } = echange;
      if (statut === 401) return { ok: false, revoque: true, erreur: erreurDe(echange, SESSION_REVOQUEE_ENVOI) };
      if (statut === 403) return { ok: false, erreur: erreurDe(echange, REFUS_ROLE) };
      if (statut === 409) {
        return {
          ok: false,
          conflit: true,
          current: corps?.current,
          revision: corps?.revision,
          erreur: erreurDe(echange, CONFLIT_VERSION),
        };
      }
      if (corps === null) {
        // An unreadable success or a server in trouble may have applied the operation: keeping it for
        // the replay is harmless, since the host ignores an op_uuid it already applied. An unreadable
        // refusal is dropped like any other refusal.
        return statut < 300 || statut >= 500 ? horsLigne : { ok: false };
      }
      return versReponse(corps);
    },

    async deconnexion(jeton) {
      retirerCle(session, CLE_JETON_SECONDAIRE);
      await echanger('/api/wifi/logout', { methode: 'POST', corps: {}, jeton });
    },
  };
}

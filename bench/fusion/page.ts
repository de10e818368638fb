// The benchmark's page: a Secondary device's client, the production build, fed by a Wi-Fi host
// simulated in the page (no network in the timing): first the whole household, then refreshes that
// each bring a difference of 10 records. Each refresh is timed from the call to the state handed to
// the screens: reading the answer's JSON, checking it, merging, laying the queue over, publishing.
import { CATALOGUE, type Enregistrement } from '../../ui/core/catalogue';
import { creerApiWifi } from '../../ui/secondaire/api';
import { creerClientSecondaire } from '../../ui/secondaire/client';
import { CLE_FILE_HORS_LIGNE, type EtatSecondaire, type Operation } from '../../ui/secondaire/contrat';
import { ordonnerChargement } from '../../ui/workspace/chargement';

const compte = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Mbemba', role: 'gestionnaire', actif: true };
const TABLES = CATALOGUE.map((m) => m.table);
const MOTS = ['riz', 'huile de palme', 'saka-saka', 'poisson salé', 'lessive', 'gaz', 'chikwangue', 'pondu', 'ménage', 'salaire', 'facture SNEL', 'eau REGIDESO'];

function enregistrement(table: string, i: number, version = 1): Enregistrement {
  const jour = String(1 + (i % 28)).padStart(2, '0');
  const mois = String(1 + (i % 12)).padStart(2, '0');
  return {
    id: `${table.slice(0, 4)}-${String(i).padStart(6, '0')}-7d2c-4f1a-9b0e-${String(i * 7919).padStart(12, '0')}`,
    op_uuid: `op-${table}-${i}-${version}`,
    version_enregistrement: version,
    cree_le: `2025-${mois}-${jour}T08:1${i % 10}:00.000Z`,
    modifie_le: `2026-${mois}-${jour}T18:2${i % 10}:00.000Z`,
    est_formation: false,
    designation: `${MOTS[i % MOTS.length]} ${MOTS[(i * 7) % MOTS.length]} n° ${i}`,
    categorie: MOTS[(i * 3) % MOTS.length],
    quantite: i % 60,
    prix_unitaire: 100 * (2 + (i % 300)),
    date: `${jour}/${mois}/2026`,
    lieu: 'Marché de Poto-Poto',
    statut: i % 9 === 0 ? 'Stock bas' : 'Disponible',
    observations: i % 4 === 0 ? 'Conservé au sec dans le cellier.' : '',
  };
}

let etiquette = 1;
let complet = '';
let suivante: () => string = () => '';
let autreOnglet: Operation[] = [];

function repondre(texte: string): Response {
  return new Response(texte, { status: 200, headers: { 'Content-Type': 'application/json' } });
}

const hote: typeof fetch = async (entree) => {
  const url = String(entree);
  if (!url.startsWith('/api/wifi/snapshot')) return repondre('{"ok":true}');
  // Writes another tab of this browser queued while the answer was on its way.
  if (autreOnglet.length) {
    localStorage.setItem(CLE_FILE_HORS_LIGNE, JSON.stringify(autreOnglet.map((o) => ({ ...o, auteur: compte.identifiant }))));
    autreOnglet = [];
  }
  return repondre(url.endsWith('depuis=') ? complet : suivante());
};

let dernier: EtatSecondaire | null = null;
const client = creerClientSecondaire(
  { changement: (e) => (dernier = e), conflits: () => undefined, sessionPerdue: () => undefined },
  { api: creerApiWifi({ fetch: hote, session: null }), session: null },
);

/** The whole household, received once (as a phone does when it opens); answers the time it took. */
async function charger(parModule: number) {
  localStorage.removeItem(CLE_FILE_HORS_LIGNE);
  const tables = Object.fromEntries(TABLES.map((t) => [t, Array.from({ length: parModule }, (_, i) => enregistrement(t, i))]));
  const tombstones = Array.from({ length: 500 }, (_, i) => ({ table: TABLES[i % 5], id: `parti-${i}`, deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'awa' }));
  complet = JSON.stringify({ compte, etiquette: `e${etiquette}`, ok: true, revision: etiquette, structure: { nom: 'Famille Mbemba', devise: 'CDF' }, tables, tombstones });
  const debut = performance.now();
  await client.connecter('jeton', compte, {});
  const duree = performance.now() - debut;
  const recus = TABLES.reduce((n, t) => n + (dernier?.tables?.[t]?.length ?? 0), 0);
  return { duree, recus, octets: complet.length };
}

/**
 * One refresh bringing 10 changes: 6 records edited across the modules, 2 new, 2 deleted. With
 * `enAttente`, 3 writes of another tab wait in the queue and are laid over the merged tables.
 */
function preparer(tour: number, parModule: number, enAttente: boolean) {
  const avant = etiquette++;
  // Edited records in the first half of each table, deleted ones in the second.
  const moitie = Math.floor(parModule / 2);
  const modifies = Array.from({ length: 6 }, (_, k) => enregistrement(TABLES[k % 5], (tour * 997 + k * 1301) % moitie, tour + 1));
  const nouveaux = [0, 1].map((k) => enregistrement(TABLES[k], parModule + tour * 2 + k));
  const partis = [2, 3].map((k) => enregistrement(TABLES[k], moitie + ((tour * 389 + k * 17) % moitie)));
  const changees: Record<string, Enregistrement[]> = {};
  for (const e of [...modifies, ...nouveaux]) (changees[TABLES.find((t) => String(e.id).startsWith(t.slice(0, 4)))!] ??= []).push(e);
  const texte = JSON.stringify({
    compte, difference: true, etiquette: `e${etiquette}`, ok: true, revision: etiquette, tables: changees,
    tombstones: partis.map((e, k) => ({ table: TABLES[2 + k], id: e.id, deleted_at: '2026-12-15T02:00:00.000Z', deleted_by: 'kofi' })),
  });
  suivante = () => texte;
  if (enAttente) {
    autreOnglet = [0, 1, 2].map((k) => ({
      op_uuid: `autre-${tour}-${k}`, type: 'upsert', table: TABLES[0], cree_le: '2026-12-15T02:00:00.000Z',
      record: enregistrement(TABLES[0], (tour * 31 + k) % parModule, 99),
    }));
  }
  const version = dernier?.versionTables ?? 0;
  verifier = () => {
    if ((dernier?.versionTables ?? 0) <= version) throw new Error(`tour ${tour} : les tables n'ont pas changé (depuis e${avant})`);
    const vue = dernier?.tables?.[TABLES[0]] ?? [];
    if (!vue.some((e) => e.id === nouveaux[0].id)) throw new Error(`tour ${tour} : le nouvel enregistrement manque`);
    if (dernier?.tables?.[TABLES[2]]?.some((e) => e.id === partis[0].id)) throw new Error(`tour ${tour} : un enregistrement supprimé reste`);
    // Replayed at the next cycle in the application; here simply dropped for the next round.
    localStorage.removeItem(CLE_FILE_HORS_LIGNE);
  };
}

let verifier = () => undefined as void;

/** The refresh prepared by `preparer`, alone: its time on the page's clock. */
async function fusionner() {
  const debut = performance.now();
  await client.synchroniser();
  return performance.now() - debut;
}

/** What an open list does next, on its own: read its table again and order it (not part of the merge). */
function relireListe() {
  const debut = performance.now();
  const liste = ordonnerChargement((dernier?.tables?.[TABLES[0]] ?? []).filter((e) => e.est_formation !== true), false, TABLES[0]);
  if (!liste.length) throw new Error('liste vide');
  return performance.now() - debut;
}

Object.assign(window, { charger, preparer, fusionner, verifier: () => verifier(), relireListe });

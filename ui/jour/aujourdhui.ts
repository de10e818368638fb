// The household's day ("Aujourd'hui"), computed from tables: what a phone shows from the tables it holds.
// Twin of core/jour/aujourdhui.cpp (the window asks the core); both pass catalogue/vecteurs_aujourdhui.json.
import regle from '../../catalogue/aujourdhui.json';
import regles from '../../catalogue/regles.json';
import { evaluerCondition, num, trouverModule, type Condition, type Enregistrement } from '../core/catalogue';

export interface LigneJour {
  table: string;
  id: string;
  titre: string;
  exemple: boolean;
  urgent: boolean;
  date?: string;
  quantite?: number;
  seuil?: number;
  unite?: string;
  prix?: number;
  moment?: string;
  zone?: string;
  responsable?: string;
  detail?: string;
  montant?: number;
}

export interface GroupeJour {
  cle: 'acheter' | 'cuisiner' | 'faire' | 'payer';
  titre: string;
  vide: string;
  lignes: LigneJour[];
  apart?: { cle: string; titre: string; lignes: LigneJour[] };
  totaux?: { personnel: number; factures: number; total: number };
}

export interface PourMenu {
  plat: string;
  date: string;
}

export interface LigneCourses {
  id: string;
  titre: string;
  unite: string;
  quantite: number;
  prix: number;
  montant: number;
  pour: PourMenu[];
  exemple: boolean;
}

export interface Courses {
  lignes: LigneCourses[];
  introuvables: { titre: string; reference: string; pour: PourMenu }[];
  total: number;
}

export interface Aujourdhui {
  date: string;
  groupes: GroupeJour[];
  courses?: Courses;
}

export type TablesJour = Partial<Record<string, readonly Enregistrement[]>>;

const MS_PAR_JOUR = 86_400_000;
const LONGUEURS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

/** Days since 01/01/1970 of a DD/MM/YYYY date; undefined for an empty or impossible one. */
export function jourDe(date: unknown): number | undefined {
  if (typeof date !== 'string' || !/^\d{2}\/\d{2}\/\d{4}$/.test(date)) return undefined;
  const j = Number(date.slice(0, 2));
  const m = Number(date.slice(3, 5));
  const a = Number(date.slice(6));
  const bissextile = (a % 4 === 0 && a % 100 !== 0) || a % 400 === 0;
  if (m < 1 || m > 12 || j < 1 || j > LONGUEURS[m - 1] + (m === 2 && bissextile ? 1 : 0)) return undefined;
  return Math.round(Date.UTC(a, m - 1, j) / MS_PAR_JOUR);
}

/** DD/MM/YYYY of a day counted from 01/01/1970. */
export function dateDe(jour: number): string {
  const d = new Date(jour * MS_PAR_JOUR);
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${deux(d.getUTCDate())}/${deux(d.getUTCMonth() + 1)}/${String(d.getUTCFullYear()).padStart(4, '0')}`;
}

function moisDe(jour: number): number {
  const d = new Date(jour * MS_PAR_JOUR);
  return d.getUTCFullYear() * 12 + d.getUTCMonth();
}

// Offsets from UTC per country code, as catalogue/regles.json declares them ("CM=60").
const DECALAGES_PAYS = new Map<string, number>(
  regles.fuseau_structure.decalages_pays.map((entree) => {
    const [code, minutes] = entree.split('=');
    return [code, Number(minutes)] as [string, number];
  }),
);

/** The calendar day of an instant in the country of `paysCode`. */
export function jourLocal(maintenantMs: number, paysCode: string | undefined): number {
  const minutes = DECALAGES_PAYS.get(paysCode ?? '') ?? regles.fuseau_structure.decalage_defaut_minutes;
  return Math.floor((maintenantMs + minutes * 60_000) / MS_PAR_JOUR);
}

/** The text of a value as the rule compares it (numbers in their shortest form). */
function texte(enr: Enregistrement, cle: string): string {
  const v = enr[cle];
  if (v === undefined || v === null) return '';
  if (typeof v === 'string') return v;
  if (typeof v === 'number') return String(v);
  return JSON.stringify(v);
}

const reelle = (e: Enregistrement) => e.est_formation !== true;
/** Trims the ASCII blanks only, as the core does. */
const rogner = (t: string) => t.replace(/^[ \t\n\r\f\v]+|[ \t\n\r\f\v]+$/g, '');
const exemple = (e: Enregistrement) => e.est_exemple === true;

/** The condition of the Provisions indicator that counts the stock alerts: what is to buy. */
export const FILTRE_ALERTE: Condition = (() => {
  const module = trouverModule(regle.alerte_stock.module);
  const filtre = module?.indicateurs.find((i) => i.libelle === regle.alerte_stock.indicateur)?.formule.filtre;
  if (!filtre) throw new Error("Indicateur d'alerte introuvable dans aujourdhui.json.");
  return filtre;
})();

export const enAlerteStock = (e: Enregistrement) => evaluerCondition(FILTRE_ALERTE, e);

type Cle = (number | string)[];

/** Lines sorted by their key, then by id, whatever order the tables came in (code unit order, as the core's bytes for ASCII). */
function trier<T extends { id: string }>(lignes: [Cle, T][]): T[] {
  const compare = (a: number | string, b: number | string) => (a < b ? -1 : a > b ? 1 : 0);
  return [...lignes]
    .sort(([ca, la], [cb, lb]) => {
      for (let i = 0; i < ca.length; i++) {
        const c = compare(ca[i], cb[i]);
        if (c !== 0) return c;
      }
      return compare(la.id, lb.id);
    })
    .map(([, l]) => l);
}

function groupeRegle(cle: string) {
  const g = regle.groupes.find((x) => x.cle === cle);
  if (!g) throw new Error(`Groupe ${cle} absent de aujourdhui.json.`);
  return g;
}

function groupe(cle: GroupeJour['cle'], lignes: LigneJour[]): GroupeJour {
  const g = groupeRegle(cle);
  return { cle, titre: g.titre, vide: g.vide, lignes };
}

function rangMoment(moment: string): number {
  const i = regle.ordre_moments.indexOf(moment);
  return i < 0 ? regle.ordre_moments.length : i;
}

function ligne(table: string, e: Enregistrement, titre: string): LigneJour {
  return { table, id: texte(e, 'id'), titre, exemple: exemple(e), urgent: false };
}

/**
 * The groups and the shopping list of the day. A table absent from `tables` is not seen: its groups, or
 * its part of a group, are left out. Training records never count.
 */
export function calculerAujourdhui(tables: TablesJour, maintenantMs: number, paysCode: string | undefined): Aujourdhui {
  const aujourdhui = jourLocal(maintenantMs, paysCode);
  const groupes: GroupeJour[] = [];
  let courses: Courses | undefined;

  const provisions = tables.provisions_stocks;
  const menus = tables.menus_repas;
  if (provisions) {
    const acheter: [Cle, LigneJour][] = [];
    const consommer: [Cle, LigneJour][] = [];
    const limite = aujourdhui + regle.jours_peremption;
    for (const e of provisions) {
      if (!reelle(e)) continue;
      const quantite = num(e.quantite_stock);
      if (enAlerteStock(e)) {
        acheter.push([
          [quantite <= 0 ? 0 : 1, quantite, texte(e, 'code_article')],
          {
            ...ligne('provisions_stocks', e, texte(e, 'designation')),
            quantite,
            seuil: num(e.seuil_alerte),
            unite: texte(e, 'unite'),
            prix: num(e.prix_unitaire),
            urgent: quantite <= 0,
          },
        ]);
      }
      const peremption = jourDe(e.date_peremption);
      if (peremption !== undefined && peremption <= limite) {
        consommer.push([
          [peremption],
          {
            ...ligne('provisions_stocks', e, texte(e, 'designation')),
            date: texte(e, 'date_peremption'),
            quantite,
            unite: texte(e, 'unite'),
            urgent: peremption < aujourdhui,
          },
        ]);
      }
    }
    const aAcheter = trier(acheter);
    const apart = groupeRegle('acheter').apart!;
    groupes.push({ ...groupe('acheter', aAcheter), apart: { cle: apart.cle, titre: apart.titre, lignes: trier(consommer) } });

    // The shopping list: every provision to buy, enough to go one above its threshold (at least 1), and the
    // coming week's menus that need one of them or name a provision that no longer exists.
    const lignes: LigneCourses[] = [];
    const parId = new Map<string, LigneCourses>();
    let total = 0;
    for (const l of aAcheter) {
      const quantite = Math.max(1, (l.seuil ?? 0) + 1 - (l.quantite ?? 0));
      const prix = Math.max(0, l.prix ?? 0);
      total += quantite * prix;
      const c: LigneCourses = { id: l.id, titre: l.titre, unite: l.unite ?? '', quantite, prix, montant: quantite * prix, pour: [], exemple: l.exemple };
      parId.set(l.id, c);
      lignes.push(c);
    }
    const introuvables: Courses['introuvables'] = [];
    if (menus) {
      const fin = aujourdhui + regle.jours_menus_courses;
      const aVenir: [Cle, { id: string; reference: string; plat: string; date: string }][] = [];
      for (const m of menus) {
        if (!reelle(m) || texte(m, 'statut') === regle.statut_menu_servi) continue;
        const jour = jourDe(m.date_repas);
        const reference = rogner(texte(m, 'code_article'));
        if (jour === undefined || jour < aujourdhui || jour >= fin || reference === '') continue;
        aVenir.push([[jour, rangMoment(texte(m, 'moment_repas'))], { id: texte(m, 'id'), reference, plat: texte(m, 'plat_principal'), date: texte(m, 'date_repas') }]);
      }
      // A menu names a provision by its code or by its designation (its display key): the first one in
      // the table's order that answers to the name.
      const parNom = new Map<string, Enregistrement>();
      if (aVenir.length > 0) {
        for (const p of provisions) {
          if (!reelle(p)) continue;
          for (const nom of [rogner(texte(p, 'code_article')), rogner(texte(p, 'designation'))]) if (!parNom.has(nom)) parNom.set(nom, p);
        }
      }
      for (const menu of trier(aVenir)) {
        const trouvee = parNom.get(menu.reference);
        const pour = { plat: menu.plat, date: menu.date };
        if (!trouvee) {
          introuvables.push({ titre: regle.article_introuvable, reference: menu.reference, pour });
          continue;
        }
        parId.get(texte(trouvee, 'id'))?.pour.push(pour);
      }
    }
    courses = { lignes, introuvables, total };
  }

  if (menus) {
    const cuisiner: [Cle, LigneJour][] = [];
    const fin = aujourdhui + regle.jours_menus_cuisiner;
    for (const m of menus) {
      if (!reelle(m)) continue;
      const jour = jourDe(m.date_repas);
      if (jour === undefined || jour < aujourdhui || jour >= fin) continue;
      cuisiner.push([
        [jour, rangMoment(texte(m, 'moment_repas'))],
        { ...ligne('menus_repas', m, texte(m, 'plat_principal')), date: texte(m, 'date_repas'), moment: texte(m, 'moment_repas'), urgent: jour === aujourdhui },
      ]);
    }
    groupes.push(groupe('cuisiner', trier(cuisiner)));
  }

  const taches = tables.taches_menage;
  if (taches) {
    const faire: [Cle, LigneJour][] = [];
    for (const t of taches) {
      if (!reelle(t) || texte(t, 'statut') === regle.statut_tache_terminee) continue;
      const jour = jourDe(t.date_prevue);
      if (jour === undefined || jour > aujourdhui) continue;
      faire.push([
        [jour],
        {
          ...ligne('taches_menage', t, texte(t, 'designation')),
          date: texte(t, 'date_prevue'),
          zone: texte(t, 'zone_maison'),
          responsable: texte(t, 'responsable'),
          urgent: jour < aujourdhui,
        },
      ]);
    }
    groupes.push(groupe('faire', trier(faire)));
  }

  const personnel = tables.personnel_maison;
  const budget = tables.budget_foyer;
  if (personnel || budget) {
    const payer: [Cle, LigneJour][] = [];
    let duPersonnel = 0;
    let duFactures = 0;
    const ceMois = moisDe(aujourdhui);
    for (const p of personnel ?? []) {
      if (!reelle(p)) continue;
      const reste = num(p.reste_a_payer);
      const jour = jourDe(p.date_paie);
      if (reste <= 0 || jour === undefined || moisDe(jour) > ceMois) continue;
      duPersonnel += reste;
      payer.push([
        [jour, 0],
        { ...ligne('personnel_maison', p, texte(p, 'nom_complet')), detail: texte(p, 'poste_maison'), date: texte(p, 'date_paie'), montant: reste, urgent: jour < aujourdhui },
      ]);
    }
    const limite = aujourdhui + regle.jours_echeance;
    for (const b of budget ?? []) {
      if (!reelle(b) || !evaluerCondition(regle.facture as Condition, b) || texte(b, 'statut') === regle.statut_facture_payee) continue;
      const jour = jourDe(b.date_echeance);
      if (jour === undefined || jour > limite) continue;
      const montant = num(b.montant_mvt);
      duFactures += montant;
      payer.push([
        [jour, 1],
        { ...ligne('budget_foyer', b, texte(b, 'designation')), detail: texte(b, 'categorie_foyer'), date: texte(b, 'date_echeance'), montant, urgent: jour < aujourdhui },
      ]);
    }
    groupes.push({
      ...groupe('payer', trier(payer)),
      totaux: { personnel: duPersonnel, factures: duFactures, total: duPersonnel + duFactures },
    });
  }

  return courses ? { date: dateDe(aujourdhui), groupes, courses } : { date: dateDe(aujourdhui), groupes };
}

/** The groups of the day over the tables the account may see: the one place a hidden module is dropped. */
export function tablesVisibles(tables: TablesJour, visibles: readonly string[]): TablesJour {
  return Object.fromEntries(visibles.filter((t) => tables[t] !== undefined).map((t) => [t, tables[t]]));
}

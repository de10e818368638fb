// The data source of a Secondary device: outside training mode the screens work on the tables
// received from the Wi-Fi host and every change is one operation sent to it; in training mode they
// work on the device's own store, which never travels.
import { CATALOGUE, type Enregistrement } from '../core/catalogue';
import { attraper, FAIT, reussite, sansRejet, type Resultat, type ResultatSauvegarde, type SourceDonnees } from '../data/source';
import { calculerAujourdhui, tablesVisibles } from '../jour/aujourdhui';
import type { ClientSecondaire } from './contrat';
import type { MagasinAppareil } from './formation';
import { nouvelUuid } from './hachage';

export const SAUVEGARDE_CONFLIT = 'Conflit détecté\u00a0: choisissez la version dans la fenêtre de résolution.';
export const SAUVEGARDE_HORS_LIGNE = 'Hors ligne\u00a0: fiche enregistrée en brouillon et mise en attente de synchronisation.';
export const SAUVEGARDE_REFUSEE = "Enregistrement refusé par l'appareil maître.";
export const SUPPRESSION_REFUSEE = "Suppression refusée par l'appareil maître.";

export interface OutilsSource {
  maintenant?: () => Date;
  uuid?: () => string;
}

const reelles = (liste: readonly Enregistrement[] | undefined) => (liste ?? []).filter((e) => e.est_formation !== true);
const texte = (v: unknown) => (typeof v === 'string' ? v : '');

/** Non-training records per module id, counted in the received tables. */
export function compterRecues(tables: Record<string, Enregistrement[]> | null): Record<string, number> {
  return Object.fromEntries(CATALOGUE.map((m) => [m.id, reelles(tables?.[m.table]).length]));
}

export function sourceSecondaire(client: ClientSecondaire, magasin: MagasinAppareil, outils: OutilsSource = {}): SourceDonnees {
  const maintenant = outils.maintenant ?? (() => new Date());
  const uuid = outils.uuid ?? nouvelUuid;

  /** One operation sent to the host for a record; the host keeps the record as sent, so it is prepared whole here. */
  async function envoyer(table: string, donnees: Enregistrement, versionBase: number): Promise<ResultatSauvegarde> {
    const instant = maintenant().toISOString();
    const base = Number.isInteger(versionBase) && versionBase > 0 ? versionBase : 0;
    // The form sends the fields only: an edited record keeps the creation date the host holds.
    const existant = client.etat().tables?.[table]?.find((r) => r.id === donnees.id && donnees.id !== undefined);
    const prepare: Enregistrement = {
      ...donnees,
      id: texte(donnees.id) || uuid(),
      op_uuid: texte(donnees.op_uuid) || uuid(),
      version_enregistrement: base + 1,
      cree_le: texte(donnees.cree_le) || texte(existant?.cree_le) || instant,
      modifie_le: instant,
      est_formation: false,
    };
    const r = await client.ecrire({
      type: 'upsert',
      table,
      record: prepare,
      op_uuid: prepare.op_uuid as string,
      ...(base > 0 ? { base_version: base } : {}),
    });
    if (r.conflit) return { ok: false, conflit: true, message: r.message || SAUVEGARDE_CONFLIT };
    if (r.horsLigne) return { ...reussite(prepare), message: r.message || SAUVEGARDE_HORS_LIGNE };
    if (r.ok) return reussite(r.record ?? prepare);
    return { ok: false, message: r.message || SAUVEGARDE_REFUSEE };
  }

  /** One operation per record, in order; a queued one counts as done, the first refusal stops. */
  async function effacer(table: string, ids: string[]): Promise<Resultat<void>> {
    for (const id of ids) {
      const r = await client.ecrire({ type: 'delete', table, id });
      if (!r.ok) return { ok: false, message: r.message || SUPPRESSION_REFUSEE };
    }
    return FAIT;
  }

  return {
    secondaire: true,

    lireTable(table, formation) {
      return sansRejet(async () => (formation ? magasin.lireEntrainement(table) : reelles(client.etat().tables?.[table])));
    },

    enregistrer(table, donnees, versionBase, _identifiant, formation) {
      if (formation) return sansRejet(() => magasin.enregistrerEntrainement(table, donnees));
      return attraper(() => envoyer(table, donnees, versionBase));
    },

    supprimer(table, ids, _identifiant, formation) {
      if (formation) {
        return sansRejet(async () => {
          await magasin.supprimer(table, ids);
        });
      }
      return attraper(() => effacer(table, ids));
    },

    async compter() {
      return reussite(compterRecues(client.etat().tables));
    },

    aujourdhui() {
      return sansRejet(async () => {
        const etat = client.etat();
        const tables = tablesVisibles(etat.tables ?? {}, CATALOGUE.map((m) => m.table));
        return calculerAujourdhui(tables, maintenant().getTime(), etat.structure.paysCode);
      });
    },
  };
}

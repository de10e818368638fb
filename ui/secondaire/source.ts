// The data source of a Secondary device: outside training mode the screens work on the tables
// received from the Wi-Fi host and every change is one operation sent to it; in training mode they
// work on the device's own store, which never travels.
import { CATALOGUE, type Enregistrement } from '../core/catalogue';
import type { ResultatOperation, ResultatSauvegarde, SourceDonnees } from '../data/source';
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
const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Non-training records per module id, counted in the received tables. */
export function compterRecues(tables: Record<string, Enregistrement[]> | null): Record<string, number> {
  return Object.fromEntries(CATALOGUE.map((m) => [m.id, reelles(tables?.[m.table]).length]));
}

export function sourceSecondaire(client: ClientSecondaire, magasin: MagasinAppareil, outils: OutilsSource = {}): SourceDonnees {
  const maintenant = outils.maintenant ?? (() => new Date());
  const uuid = outils.uuid ?? nouvelUuid;

  return {
    secondaire: true,

    async lireTable(table, formation) {
      if (formation) return magasin.lireEntrainement(table);
      return reelles(client.etat().tables?.[table]);
    },

    async enregistrer(table, donnees, versionBase, _identifiant, formation): Promise<ResultatSauvegarde> {
      if (formation) {
        try {
          return { ok: true, enregistrement: await magasin.enregistrerEntrainement(table, donnees) };
        } catch (e) {
          return { ok: false, message: message(e) };
        }
      }
      // The host keeps the record as sent, so it is prepared whole here.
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
      if (r.horsLigne) return { ok: true, enregistrement: prepare, message: r.message || SAUVEGARDE_HORS_LIGNE };
      if (r.ok) return { ok: true, enregistrement: r.record ?? prepare };
      return { ok: false, message: r.message || SAUVEGARDE_REFUSEE };
    },

    async supprimer(table, ids, _identifiant, formation): Promise<ResultatOperation> {
      if (formation) {
        try {
          await magasin.supprimer(table, ids);
          return { ok: true };
        } catch (e) {
          return { ok: false, message: message(e) };
        }
      }
      // One operation per record, in order; a queued one counts as done, the first refusal stops.
      for (const id of ids) {
        const r = await client.ecrire({ type: 'delete', table, id });
        if (!r.ok) return { ok: false, message: r.message || SUPPRESSION_REFUSEE };
      }
      return { ok: true };
    },

    async compter() {
      return compterRecues(client.etat().tables);
    },
  };
}

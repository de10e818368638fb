// The principal installation: every read and write goes to the core over the local bridge.
import type { Enregistrement } from '../core/catalogue';
import { CATALOGUE } from '../core/catalogue';
import { invoquer } from '../lib/hote';
import type { ResultatImport, ResultatOperation, ResultatSauvegarde, SourceDonnees } from './source';

type Invocateur = <T>(commande: string, args: Record<string, unknown>) => Promise<T>;

const parDefaut: Invocateur = (commande, args) => invoquer(commande, args, 'local');

function message(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export function sourcePrincipale(appeler: Invocateur = parDefaut): SourceDonnees {
  return {
    secondaire: false,
    async lireTable(table, formation) {
      return appeler<Enregistrement[]>('lire_table', { table, selection: formation ? 'formation' : 'reelles' });
    },
    async enregistrer(table, donnees, _versionBase, _identifiant, formation): Promise<ResultatSauvegarde> {
      // The core takes the identity of the open session and works out the version itself.
      try {
        const enregistrement = await appeler<Enregistrement>('enregistrer', { table, enregistrement: donnees, formation });
        return { ok: true, enregistrement };
      } catch (e) {
        return { ok: false, message: message(e) };
      }
    },
    async importer(table, enregistrements, formation): Promise<ResultatImport> {
      const resultat = await appeler<{ crees: number; echec?: { ligne: number; message: string } }>(
        'importer_enregistrements',
        { table, enregistrements, formation },
      );
      return { crees: Number(resultat?.crees ?? 0), echec: resultat?.echec?.message };
    },
    async supprimer(table, ids): Promise<ResultatOperation> {
      try {
        await appeler<number>('supprimer', { table, ids });
        return { ok: true };
      } catch (e) {
        return { ok: false, message: message(e) };
      }
    },
    async payer(demande): Promise<ResultatOperation> {
      try {
        await appeler('enregistrer_paiement', { ...demande });
        return { ok: true };
      } catch (e) {
        return { ok: false, message: message(e) };
      }
    },
    async compter() {
      const parTable = await appeler<Record<string, number>>('compter_enregistrements', { formation: false });
      const parModule: Record<string, number> = {};
      for (const m of CATALOGUE) parModule[m.id] = Number(parTable?.[m.table] ?? 0);
      return parModule;
    },
  };
}

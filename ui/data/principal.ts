// The principal installation: every read and write goes to the core over the local bridge.
import type { Enregistrement } from '../core/catalogue';
import { CATALOGUE } from '../core/catalogue';
import { clientCommandes, type Appeler } from './commandes';
import type { ResultatImport, ResultatOperation, ResultatSauvegarde, SourceDonnees } from './source';

function message(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export function sourcePrincipale(appeler?: Appeler): SourceDonnees {
  const commande = clientCommandes(appeler);
  return {
    secondaire: false,
    async lireTable(table, formation) {
      return commande.lire_table<Enregistrement[]>({ table, selection: formation ? 'formation' : 'reelles' });
    },
    async enregistrer(table, donnees, _versionBase, _identifiant, formation): Promise<ResultatSauvegarde> {
      // The core takes the identity of the open session and works out the version itself.
      try {
        const enregistrement = await commande.enregistrer<Enregistrement>({ table, enregistrement: donnees, formation });
        return { ok: true, enregistrement };
      } catch (e) {
        return { ok: false, message: message(e) };
      }
    },
    async importer(table, enregistrements, formation): Promise<ResultatImport> {
      const resultat = await commande.importer_enregistrements<{ crees: number; echec?: { ligne: number; message: string } }>(
        { table, enregistrements, formation },
      );
      return { crees: Number(resultat?.crees ?? 0), echec: resultat?.echec?.message };
    },
    async supprimer(table, ids): Promise<ResultatOperation> {
      try {
        await commande.supprimer<number>({ table, ids });
        return { ok: true };
      } catch (e) {
        return { ok: false, message: message(e) };
      }
    },
    async payer(demande): Promise<ResultatOperation> {
      try {
        await commande.enregistrer_paiement({ ...demande });
        return { ok: true };
      } catch (e) {
        return { ok: false, message: message(e) };
      }
    },
    async compter() {
      const parTable = await commande.compter_enregistrements<Record<string, number>>({ formation: false });
      const parModule: Record<string, number> = {};
      for (const m of CATALOGUE) parModule[m.id] = Number(parTable?.[m.table] ?? 0);
      return parModule;
    },
  };
}

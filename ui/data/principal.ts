// The principal installation: every read and write goes to the core over the local bridge.
import type { Enregistrement } from '../core/catalogue';
import type { Aujourdhui } from '../jour/aujourdhui';
import { CATALOGUE } from '../core/catalogue';
import { clientCommandes, type Appeler } from './commandes';
import { echecDe, reussite, sansRejet, type ResultatImport, type SourceDonnees } from './source';

export function sourcePrincipale(appeler?: Appeler): SourceDonnees {
  const commande = clientCommandes(appeler);
  return {
    secondaire: false,
    lireTable(table, formation) {
      return sansRejet(() => commande.lire_table<Enregistrement[]>({ table, selection: formation ? 'formation' : 'reelles' }));
    },
    // The core takes the identity of the open session and works out the version itself.
    enregistrer(table, donnees, _versionBase, _identifiant, formation) {
      return sansRejet(() => commande.enregistrer<Enregistrement>({ table, enregistrement: donnees, formation }));
    },
    async importer(table, enregistrements, formation): Promise<ResultatImport> {
      try {
        const resultat = await commande.importer_enregistrements<{ crees: number; echec?: { ligne: number; message: string } }>(
          { table, enregistrements, formation },
        );
        const crees = Number(resultat?.crees ?? 0);
        // The records before the refused line stay.
        if (resultat?.echec) return { ...echecDe(resultat.echec.message), crees };
        return reussite(crees);
      } catch (e) {
        return { ...echecDe(e), crees: 0 };
      }
    },
    supprimer(table, ids) {
      return sansRejet(async () => {
        await commande.supprimer<number>({ table, ids });
      });
    },
    payer(demande) {
      return sansRejet(async () => {
        await commande.enregistrer_paiement({ ...demande });
      });
    },
    aujourdhui() {
      return sansRejet(() => commande.aujourdhui<Aujourdhui>());
    },
    compter() {
      return sansRejet(async () => {
        const parTable = await commande.compter_enregistrements<Record<string, number>>({ formation: false });
        const parModule: Record<string, number> = {};
        for (const m of CATALOGUE) parModule[m.id] = Number(parTable?.[m.table] ?? 0);
        return parModule;
      });
    },
  };
}

// Where the training screen reads and writes: the learner's results and the training records per
// module. On the principal these are core commands; the learner is the session's account.
import { CATALOGUE } from '../core/catalogue';
import { clientCommandes, type Appeler } from '../data/commandes';
import type { ProgressionModule } from './parcours';

export interface SourceFormation {
  /** The learner (the account's full name) and the results stored for them. */
  lire(): Promise<{ apprenant: string; progression: unknown[] }>;
  /** Records one evaluation's score; answers the result as stored (best note, reference, dates). */
  evaluer(moduleId: string, note: number): Promise<ProgressionModule>;
  /** Training records per module id. */
  compterEntrainement(): Promise<Record<string, number>>;
}

export function sourceFormationPrincipale(appeler?: Appeler): SourceFormation {
  const commande = clientCommandes(appeler);
  return {
    lire: () => commande.lire_formation(),
    evaluer: (moduleId, note) => commande.enregistrer_evaluation({ module_id: moduleId, note }),
    async compterEntrainement() {
      const parTable = await commande.compter_enregistrements<Record<string, number>>({ formation: true });
      return Object.fromEntries(CATALOGUE.map((m) => [m.id, Number(parTable?.[m.table] ?? 0)]));
    },
  };
}

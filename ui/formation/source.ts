// Where the training screen reads and writes: the learner's results and the training records per
// module. On the principal these are core commands; the learner is the session's account.
import { CATALOGUE } from '../core/catalogue';
import { invoquer } from '../lib/hote';
import type { ProgressionModule } from './parcours';

export interface SourceFormation {
  /** The learner (the account's full name) and the results stored for them. */
  lire(): Promise<{ apprenant: string; progression: unknown[] }>;
  /** Records one evaluation's score; answers the result as stored (best note, reference, dates). */
  evaluer(moduleId: string, note: number): Promise<ProgressionModule>;
  /** Training records per module id. */
  compterEntrainement(): Promise<Record<string, number>>;
}

type Invocateur = <T>(commande: string, args: Record<string, unknown>) => Promise<T>;
const parDefaut: Invocateur = (commande, args) => invoquer(commande, args, 'local');

export function sourceFormationPrincipale(appeler: Invocateur = parDefaut): SourceFormation {
  return {
    lire: () => appeler('lire_formation', {}),
    evaluer: (moduleId, note) => appeler('enregistrer_evaluation', { module_id: moduleId, note }),
    async compterEntrainement() {
      const parTable = await appeler<Record<string, number>>('compter_enregistrements', { formation: true });
      return Object.fromEntries(CATALOGUE.map((m) => [m.id, Number(parTable?.[m.table] ?? 0)]));
    },
  };
}

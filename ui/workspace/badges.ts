// Status badge colours: the tone table of ui/lib/tons under the names the screens already use.
import { TEINTES_TON, tonStatut, type Ton } from '../lib/tons';

export type CouleurBadge = Ton;

export const TEINTES_BADGE = TEINTES_TON;

export function couleurBadge(statut: string): CouleurBadge {
  return tonStatut(statut);
}

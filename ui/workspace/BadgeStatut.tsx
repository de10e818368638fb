import type { Enregistrement } from '../core/catalogue';
import { badgeStatut } from '../lib/tons';

/** The status as a coloured badge; given the record, an overdue bill reads "En retard". */
export function BadgeStatut({ statut, enr }: { statut: string; enr?: Enregistrement }) {
  if (!statut) return null;
  const badge = badgeStatut(statut, enr);
  return (
    <span class={`tavrim-badge tavrim-badge-${badge.ton}`} title={badge.texte !== statut ? `Statut enregistré\u00a0: ${statut}` : undefined}>
      {badge.texte}
    </span>
  );
}

/** The grey mark in front of a sample record's first cell. */
export function BadgeExemple({ court }: { court?: boolean }) {
  return <span class="tavrim-badge tavrim-badge-exemple">{court ? 'EX' : 'EXEMPLE'}</span>;
}

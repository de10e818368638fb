import { couleurBadge } from './badges';

export function BadgeStatut({ statut }: { statut: string }) {
  if (!statut) return null;
  return <span class={`tavrim-badge tavrim-badge-${couleurBadge(statut)}`}>{statut}</span>;
}

/** The grey mark in front of a sample record's first cell. */
export function BadgeExemple({ court }: { court?: boolean }) {
  return <span class="tavrim-badge tavrim-badge-exemple">{court ? 'EX' : 'EXEMPLE'}</span>;
}

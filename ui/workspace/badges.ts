// Status badge colours, read from the words of the status so that any module's statuses get one.
export type CouleurBadge = 'vert' | 'orange' | 'rouge' | 'gris' | 'bleu';

export const TEINTES_BADGE: Record<CouleurBadge, string> = {
  vert: '#15803D',
  orange: '#B45309',
  rouge: '#DC2626',
  gris: '#6B7280',
  bleu: '#2563EB',
};

const REGLES: [CouleurBadge, string[]][] = [
  ['vert', ['pay', 'valid', 'term', 'actif', 'service', 'confirm']],
  ['orange', ['attent', 'cours', 'bas', 'planif', 'garage', 'suivi']],
  ['rouge', ['annul', 'rejet', 'retard', 'suspend']],
  ['gris', ['archiv']],
];

export function couleurBadge(statut: string): CouleurBadge {
  const texte = statut.toLowerCase();
  for (const [couleur, mots] of REGLES) if (mots.some((m) => texte.includes(m))) return couleur;
  return 'bleu';
}

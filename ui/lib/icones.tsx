// The interface's icons: SVG files served at /icones/<nom>.svg (copied from lucide-static by
// scripts/icones.mjs). An icon is drawn as a CSS mask filled with the current text colour, so it
// follows the theme and whatever colour its button or badge gives it.

export const NOMS_ICONES = [
  // Modules: the catalogue's `icone`
  'inventaire',
  'calendrier',
  'dossier',
  'client',
  'banque',
  // Shell
  'accueil',
  'menu',
  'plus', // the bottom bar's "Plus" (more entries); the add button is 'ajouter'
  'retour',
  'fermer',
  'masquer-menu',
  'afficher-menu',
  'mode-sombre',
  'mode-clair',
  'parametres',
  'cadenas',
  'cadenas-ouvert',
  'deconnexion',
  'equipe',
  'journal',
  'formation',
  'aide',
  'apropos',
  // Workspace
  'recherche',
  'filtre',
  'ajouter',
  'modifier',
  'supprimer',
  'enregistrer',
  'ouvrir',
  'actions',
  'outils',
  'trier',
  'selection',
  'liste',
  'valider',
  'succes',
  'alerte',
  'chevron-bas',
  'chevron-haut',
  'chevron-gauche',
  'chevron-droite',
  'exemples',
  // Documents and exchange
  'whatsapp',
  'pdf',
  'fiche-vierge',
  'apercu',
  'imprimer',
  'csv',
  'importer',
  'exporter',
  'portrait',
  'paysage',
  'alignement',
  'aligner-gauche',
  'aligner-droite',
  // Security, backup, sync
  'cle',
  'securite',
  'sauvegarde',
  'restaurer',
  'conflit',
  'historique',
  'horloge',
  'compte',
  // Team and Wi-Fi
  'wifi',
  'wifi-off',
  'qr-code',
  'copier',
  'partager',
  'actualiser',
  'telephone',
  'ordinateur',
  'appel',
  'lien-externe',
  // Training and help
  'guide',
  'demarrer',
  'evaluation',
  'certificat',
] as const;

export type NomIcone = (typeof NOMS_ICONES)[number];

const CONNUS: ReadonlySet<string> = new Set(NOMS_ICONES);

export function estNomIcone(nom: string): nom is NomIcone {
  return CONNUS.has(nom);
}

// A module's `icone` comes from data: an unknown name falls back to a neutral folder rather than
// asking the server for a file that is not there.
export function urlIcone(nom: string): string {
  return `/icones/${estNomIcone(nom) ? nom : 'dossier'}.svg`;
}

export interface ProprietesIcone {
  nom: NomIcone | string;
  /** Side in pixels; default 20. */
  taille?: number;
  /** Accessible name; without it the icon is decoration, hidden from screen readers. */
  titre?: string;
  classe?: string;
}

export function Icone({ nom, taille = 20, titre, classe }: ProprietesIcone) {
  const style = {
    '--tavrim-icone-url': `url("${urlIcone(nom)}")`,
    width: `${taille}px`,
    height: `${taille}px`,
  };
  return (
    <span
      class={classe ? `tavrim-icone ${classe}` : 'tavrim-icone'}
      data-icone={nom}
      style={style}
      {...(titre ? { role: 'img', 'aria-label': titre, title: titre } : { 'aria-hidden': 'true' })}
    />
  );
}

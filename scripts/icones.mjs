// Copies the interface's icons from lucide-static into assets/icones/ under the names the
// catalogue and the screens use. The SVG files are committed, so the build never runs this;
// run it again (node scripts/icones.mjs) after changing the table or updating lucide-static.
import { readFileSync, writeFileSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';

const racine = resolve(import.meta.dirname, '..');
const source = join(racine, 'node_modules', 'lucide-static', 'icons');
const cible = join(racine, 'assets', 'icones');

// Our name → lucide name. Keep it in step with NOMS_ICONES in ui/lib/icones.ts (a test checks both).
export const CORRESPONDANCE = {
  // Modules (the catalogue's `icone`)
  inventaire: 'package',
  calendrier: 'calendar-days',
  dossier: 'folder',
  client: 'user',
  banque: 'landmark',
  // Shell: header, panels, sidebar, bottom bar
  accueil: 'house',
  menu: 'menu',
  plus: 'ellipsis', // the bottom bar's "Plus" (more), not the add button
  retour: 'arrow-left',
  fermer: 'x',
  'masquer-menu': 'panel-left-close',
  'afficher-menu': 'panel-left-open',
  'mode-sombre': 'moon',
  'mode-clair': 'sun',
  parametres: 'settings',
  cadenas: 'lock',
  'cadenas-ouvert': 'lock-open',
  deconnexion: 'log-out',
  equipe: 'users',
  journal: 'scroll-text',
  formation: 'graduation-cap',
  aide: 'circle-help',
  apropos: 'info',
  // Workspace: list, selection, detail view, form
  recherche: 'search',
  filtre: 'funnel',
  ajouter: 'plus',
  modifier: 'pencil',
  supprimer: 'trash-2',
  enregistrer: 'save',
  ouvrir: 'folder-open',
  actions: 'ellipsis-vertical',
  outils: 'wrench',
  trier: 'arrow-up-down',
  selection: 'list-checks',
  liste: 'list',
  valider: 'check',
  succes: 'circle-check',
  alerte: 'triangle-alert',
  'chevron-bas': 'chevron-down',
  'chevron-haut': 'chevron-up',
  'chevron-gauche': 'chevron-left',
  'chevron-droite': 'chevron-right',
  exemples: 'sparkles',
  // Documents and exchange
  whatsapp: 'message-circle',
  pdf: 'file-text',
  'fiche-vierge': 'file-plus-2',
  apercu: 'eye',
  imprimer: 'printer',
  csv: 'file-spreadsheet',
  importer: 'upload',
  exporter: 'download',
  portrait: 'rectangle-vertical',
  paysage: 'rectangle-horizontal',
  alignement: 'align-center',
  'aligner-gauche': 'align-left',
  'aligner-droite': 'align-right',
  // Security, backup, sync
  cle: 'key-round',
  securite: 'shield-check',
  sauvegarde: 'database-backup',
  restaurer: 'archive-restore',
  conflit: 'git-compare-arrows',
  historique: 'history',
  horloge: 'clock',
  compte: 'circle-user',
  // Team and Wi-Fi
  wifi: 'wifi',
  'wifi-off': 'wifi-off',
  'qr-code': 'qr-code',
  copier: 'copy',
  partager: 'share-2',
  actualiser: 'refresh-cw',
  telephone: 'smartphone',
  ordinateur: 'monitor',
  appel: 'phone',
  'lien-externe': 'external-link',
  // Training and help
  guide: 'book-open',
  demarrer: 'play',
  evaluation: 'clipboard-check',
  certificat: 'award',
};

// One line per file, without lucide's class names (they style nothing here); the licence line stays.
function nettoyer(svg) {
  const licence = svg.match(/<!--[\s\S]*?-->/)?.[0] ?? '';
  const corps = svg
    .replace(/<!--[\s\S]*?-->/g, '')
    .replace(/\s*class="[^"]*"/, '')
    .replace(/\s*\n\s*/g, ' ')
    .replace(/>\s+</g, '><')
    .replace(/\s+\/>/g, '/>')
    .replace(/<svg\s+/, '<svg ')
    .replace(/\s+>/g, '>')
    .trim();
  return `${licence}\n${corps}\n`;
}

function main() {
  mkdirSync(cible, { recursive: true });
  for (const fichier of readdirSync(cible)) if (fichier.endsWith('.svg')) rmSync(join(cible, fichier));
  for (const [nom, lucide] of Object.entries(CORRESPONDANCE)) {
    const svg = readFileSync(join(source, `${lucide}.svg`), 'utf8');
    if (!svg.includes('stroke="currentColor"')) throw new Error(`${lucide}.svg ne suit pas la couleur courante`);
    writeFileSync(join(cible, `${nom}.svg`), nettoyer(svg));
  }
  console.log(`${Object.keys(CORRESPONDANCE).length} icônes écrites dans assets/icones/`);
}

if (import.meta.url === `file://${process.argv[1]}`) main();

// The shell's menus: the Modules panel (tablet and phone) and the phone's "Plus" panel.
import { Icone } from '../lib/icones';
import type { IdEcran } from './ecrans';
import { navigationRefusee } from './navigation';
import type { ProprietesShell } from './Shell';

/** The guards of catalogue/roles.json: a screen a role, or a Secondary device, may not open has no entry. */
export const ecranOuvert = (p: Pick<ProprietesShell, 'permissions' | 'secondaire'>) => (cible: IdEcran) =>
  !navigationRefusee(cible, p.permissions, p.secondaire);

export const entree = (libelle: string, action: () => void, icone?: string, actif = false) => (
  <button type="button" class={`tavrim-entree${actif ? ' tavrim-actif' : ''}`} onClick={action}>
    {icone && <Icone nom={icone} taille={18} />}
    <span>{libelle}</span>
  </button>
);

const entreeTheme = (p: ProprietesShell) =>
  entree(p.theme === 'clair' ? 'Mode sombre' : 'Mode clair', p.onBasculerTheme, p.theme === 'clair' ? 'mode-sombre' : 'mode-clair');

/** Administration and tools: the screens a role may open, then the course, help and about. */
function entreesOutils(p: ProprietesShell, journal: string, aide: string) {
  const ouvert = ecranOuvert(p);
  return (
    <>
      {ouvert('parametres') && entree('Paramètres', () => p.onNaviguer('parametres'), 'parametres')}
      {ouvert('equipe') && entree('Équipe & Wi-Fi', () => p.onNaviguer('equipe'), 'equipe')}
      {ouvert('journal') && entree(journal, () => p.onNaviguer('journal'), 'journal')}
      {entree('Formation', () => p.onNaviguer('formation'), 'formation')}
      {entree(aide, () => p.onNaviguer('aide'), 'aide')}
      {entree('À propos', () => p.onNaviguer('apropos'), 'apropos')}
    </>
  );
}

interface ProprietesMenu {
  p: ProprietesShell;
  /** The lock entry's label: on a Secondary device it ends the Wi-Fi session. */
  verrou: string;
}

export function PanneauModules({ p, verrou }: ProprietesMenu) {
  return (
    <nav class="tavrim-panneau tavrim-panneau-modules" aria-label="Modules">
      <section>
        <h2>Navigation</h2>
        {entree('Tableau de bord', () => p.onNaviguer('accueil', true), 'accueil')}
      </section>
      <section>
        <h2>Modules métier</h2>
        {p.modules.map((m) => entree(m.nom, () => p.onOuvrirModule(m.id), m.icone))}
      </section>
      <section>
        <h2>Administration &amp; Outils</h2>
        {entreesOutils(p, 'Journal SHA-256', 'Aide interactive')}
      </section>
      <section>
        <h2>Session &amp; Affichage</h2>
        {entreeTheme(p)}
        {entree(verrou, p.onVerrouiller, 'cadenas')}
      </section>
    </nav>
  );
}

export function PanneauPlus({ p, verrou }: ProprietesMenu) {
  return (
    <nav class="tavrim-panneau tavrim-panneau-plus" aria-label="Plus">
      {p.modules.length > 3 && (
        <section>
          <h2>Autres modules</h2>
          {p.modules.slice(3).map((m) => entree(m.nom, () => p.onOuvrirModule(m.id), m.icone))}
        </section>
      )}
      <section>
        <h2>Administration &amp; Outils</h2>
        {entree('Tableau de bord', () => p.onNaviguer('accueil', true), 'accueil')}
        {entreesOutils(p, 'Audit SHA-256', 'Aide')}
      </section>
      <section>
        <h2>Affichage &amp; Session</h2>
        {entreeTheme(p)}
        {entree(verrou, p.onVerrouiller, 'cadenas')}
      </section>
    </nav>
  );
}

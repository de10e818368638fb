// The frame around every screen: banners, header, menus, sidebar, context bar, bottom bar, dialogs.
import type { ComponentChildren } from 'preact';
import type { DefinitionModule } from '../core/catalogue';
import { Dialogue } from '../lib/Dialogue';
import { IDENTITE_APPLICATION } from '../lib/identite';
import { MEDIAS } from '../lib/medias';
import { Icone } from '../lib/icones';
import type { Permissions } from '../security/permissions';
import { CARTE_ECRANS, type IdEcran } from './ecrans';
import type { Largeur } from './navigation';
import { ecranOuvert, entree, PanneauModules, PanneauPlus } from './Menus';
import { TitreAjuste } from './TitreAjuste';

export interface ProprietesShell {
  ecran: IdEcran;
  moduleSelectionne: string;
  vueModule: string;
  largeur: Largeur;
  permissions: Permissions;
  /** The modules open to the account, in the catalogue's order. */
  modules: readonly DefinitionModule[];
  secondaire: boolean;
  /** The unlocked account's login name, shown in the lock button's tooltip. */
  identifiant: string;
  onVerrouiller(): void;
  theme: 'clair' | 'sombre';
  formation: boolean;
  panneauModules: boolean;
  panneauPlus: boolean;
  barreRepliee: boolean;
  gardeVisible: boolean;
  clavierOuvert: boolean;
  onRetour(): void;
  onNaviguer(ecran: IdEcran, reinitialiser?: boolean): void;
  onOuvrirModule(id: string): void;
  onBasculerModules(): void;
  onBasculerPlus(): void;
  onFermerPanneaux(): void;
  onBasculerBarre(): void;
  onBasculerTheme(): void;
  onQuitterFormation(): void;
  onContinuerSaisie(): void;
  onQuitterSansEnregistrer(): void;
  /** On a Secondary device, the connection banner, shown above everything else. */
  bandeau?: ComponentChildren;
  children: ComponentChildren;
}

export function Shell(p: ProprietesShell) {
  const descripteur = CARTE_ECRANS[p.ecran];
  const telephone = p.largeur === 'telephone';
  const ouvert = ecranOuvert(p);
  // On a Secondary device the padlock ends the Wi-Fi session instead of locking.
  const verrou = p.secondaire
    ? { bouton: 'Déconnecter la session Wi-Fi', infobulle: 'Déconnexion', menu: 'Déconnexion Wi-Fi', court: 'Déconnexion Wi-Fi' }
    : { bouton: 'Verrouiller la session', infobulle: 'Verrouiller', menu: 'Verrouiller la session', court: 'Verrouiller' };
  const barreInferieureVisible =
    telephone && descripteur.afficherBarreInferieure && !(p.ecran === 'module' && p.vueModule !== 'liste') && !p.clavierOuvert;

  return (
    <div class={`tavrim-shell tavrim-largeur-${p.largeur}${p.barreRepliee ? ' tavrim-barre-repliee' : ''}`}>
      {p.bandeau}
      {p.formation && (
        <div class="tavrim-banniere tavrim-banniere-formation" role="status">
          <span>Mode formation — Données fictives isolées</span>
          <button type="button" class="tavrim-bouton" onClick={p.onQuitterFormation}>
            Revenir au mode opérationnel
          </button>
        </div>
      )}

      <header class="tavrim-entete">
        {p.largeur === 'tablette' && p.ecran !== 'accueil' && (
          <button type="button" class="tavrim-bouton-icone" aria-label="Retour" title="Retour" onClick={p.onRetour}>
            <Icone nom="retour" taille={20} />
          </button>
        )}
        {p.largeur !== 'bureau' && (
          <button
            type="button"
            class="tavrim-bouton-icone tavrim-bouton-modules"
            aria-label="Modules"
            aria-expanded={p.panneauModules}
            onClick={p.onBasculerModules}
          >
            <Icone nom="menu" taille={20} />
            {!telephone && <span>Modules</span>}
          </button>
        )}
        {p.largeur === 'bureau' && (
          <button type="button" class="tavrim-bouton-icone" onClick={p.onBasculerBarre}>
            <Icone nom="menu" taille={20} />
            <span>{p.barreRepliee ? 'Afficher menu' : 'Masquer menu'}</span>
          </button>
        )}
        <img class="tavrim-logo-app" src={MEDIAS.logoApplication.url} alt={MEDIAS.logoApplication.alt} />
        {p.largeur === 'bureau' && (
          <span class="tavrim-logo-editeur">
            <img src={MEDIAS.logoEditeur.url} alt={MEDIAS.logoEditeur.alt} />
          </span>
        )}
        {telephone ? (
          <TitreAjuste texte={IDENTITE_APPLICATION.nom} />
        ) : (
          <h1 class="tavrim-titre-app">{IDENTITE_APPLICATION.nom}</h1>
        )}
        <div class="tavrim-entete-droite">
          {!telephone && (
            <button
              type="button"
              class="tavrim-bouton-icone"
              aria-label="Changer de thème"
              title="Changer de thème"
              onClick={p.onBasculerTheme}
            >
              <Icone nom={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'} taille={20} />
            </button>
          )}
          {ouvert('parametres') && (
            <button
              type="button"
              class="tavrim-bouton-icone"
              aria-label="Paramètres"
              title="Paramètres"
              onClick={() => p.onNaviguer('parametres')}
            >
              <Icone nom="parametres" taille={20} />
            </button>
          )}
          <button
            type="button"
            class="tavrim-bouton-icone"
            aria-label={verrou.bouton}
            title={`${verrou.infobulle} (${p.identifiant})`}
            onClick={p.onVerrouiller}
          >
            <Icone nom="cadenas" taille={20} />
          </button>
        </div>
      </header>

      {p.panneauModules && <PanneauModules p={p} verrou={verrou.menu} />}

      <div class="tavrim-corps">
        {p.largeur !== 'telephone' && !(p.largeur === 'bureau' && p.barreRepliee) && (
          <nav class="tavrim-barre-laterale" aria-label="Navigation principale">
            {entree('Accueil', () => p.onNaviguer('accueil', true), 'accueil', p.ecran === 'accueil')}
            {p.modules.map((m) =>
              entree(
                p.largeur === 'bureau' ? m.nom : m.nomCourt,
                () => p.onOuvrirModule(m.id),
                m.icone,
                p.ecran === 'module' && p.moduleSelectionne === m.id,
              ),
            )}
            {ouvert('equipe') && entree('Équipe', () => p.onNaviguer('equipe'), 'equipe', p.ecran === 'equipe')}
            {ouvert('journal') && entree('Audit', () => p.onNaviguer('journal'), 'journal', p.ecran === 'journal')}
            {entree('Formation', () => p.onNaviguer('formation'), 'formation', p.ecran === 'formation')}
            {entree('Aide', () => p.onNaviguer('aide'), 'aide', p.ecran === 'aide')}
            {entree('À propos', () => p.onNaviguer('apropos'), 'apropos', p.ecran === 'apropos')}
          </nav>
        )}
        <main class="tavrim-principal">
          {descripteur.afficherBarreContextuelle && (
            <div class="tavrim-barre-contextuelle">
              <button type="button" class="tavrim-bouton" onClick={p.onRetour}>
                <Icone nom="retour" taille={16} /> Retour
              </button>
              <h2>{descripteur.titreDefaut}</h2>
              {descripteur.afficherBoutonAccueil ? (
                <button type="button" class="tavrim-bouton" onClick={() => p.onNaviguer('accueil', true)}>
                  <Icone nom="accueil" taille={16} /> Accueil
                </button>
              ) : (
                <span class="tavrim-espaceur" />
              )}
            </div>
          )}
          {p.children}
        </main>
      </div>

      {p.gardeVisible && (
        <Dialogue
          alerte
          titre="Modifications non enregistrées"
          onFermer={p.onContinuerSaisie}
          texte="Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans enregistrer ?"
          actions={<>
            <button type="button" class="tavrim-bouton tavrim-bouton-primaire" onClick={p.onContinuerSaisie}>
              Continuer la saisie
            </button>
            <button type="button" class="tavrim-bouton tavrim-bouton-danger" onClick={p.onQuitterSansEnregistrer}>
              Quitter sans enregistrer
            </button>
          </>}
        />
      )}

      {p.panneauPlus && <PanneauPlus p={p} verrou={verrou.court} />}

      {barreInferieureVisible && (
        <nav class="tavrim-barre-inferieure" aria-label="Modules principaux">
          {p.modules.slice(0, 3).map((m) => (
            <button
              type="button"
              class={p.ecran === 'module' && p.moduleSelectionne === m.id ? 'tavrim-actif' : ''}
              onClick={() => p.onOuvrirModule(m.id)}
            >
              <Icone nom={m.icone} taille={22} />
              <span>{m.nomCourt}</span>
            </button>
          ))}
          <button type="button" class={p.panneauPlus ? 'tavrim-actif' : ''} onClick={p.onBasculerPlus}>
            <Icone nom="plus" taille={22} />
            <span>Plus</span>
          </button>
        </nav>
      )}
    </div>
  );
}

/** The header of the Set-up assistant and the Lock screen: the logo and the product name only. */
export function EnteteReduite() {
  return (
    <header class="tavrim-entete">
      <img class="tavrim-logo-app" src={MEDIAS.logoApplication.url} alt={MEDIAS.logoApplication.alt} />
      <h1 class="tavrim-titre-app">{IDENTITE_APPLICATION.nom}</h1>
    </header>
  );
}

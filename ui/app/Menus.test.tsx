// The menus and the dashboard offer the modules open to the account, and those only.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { catalogueAutorise } from '../security/modules';
import { permissionsDuRole } from '../security/permissions';
import { Shell, type ProprietesShell } from './Shell';
import { TableauDeBord } from './TableauDeBord';

const rien = () => undefined;
const operateur = { role: 'operateur', modules: ['module1', 'module2', 'module3'] };
const tous = ['Courses, provisions et stocks', 'Menus, repas et cuisine', 'Ménage, entretien et routines',
  'Personnel de maison et paie', 'Budget mensuel et factures maison'];

function shell(compte: { role: string; modules?: string[] }, largeur: ProprietesShell['largeur']): ProprietesShell {
  return {
    ecran: 'accueil', moduleSelectionne: 'module1', vueModule: 'liste', largeur, permissions: permissionsDuRole(compte.role),
    modules: catalogueAutorise(compte), secondaire: true, identifiant: 'awa', onVerrouiller: rien, theme: 'clair',
    formation: false, panneauModules: true, panneauPlus: true, barreRepliee: false, gardeVisible: false,
    clavierOuvert: false, onRetour: rien, onNaviguer: rien, onOuvrirModule: rien, onBasculerModules: rien,
    onBasculerPlus: rien, onFermerPanneaux: rien, onBasculerBarre: rien, onBasculerTheme: rien,
    onQuitterFormation: rien, onContinuerSaisie: rien, onQuitterSansEnregistrer: rien, children: null,
  };
}

describe('modules offered', () => {
  let racine: HTMLElement;
  beforeEach(() => {
    racine = document.createElement('div');
    document.body.appendChild(racine);
  });
  afterEach(() => {
    act(() => render(null, racine));
    racine.remove();
  });
  const textes = (selecteur: string) => [...racine.querySelectorAll(selecteur)].map((e) => e.textContent);

  it.each([
    ['a restricted operator', operateur, tous.slice(0, 3), ['Provisions', 'Menus', 'Ménage', 'Plus']],
    ['an owner whatever a list says', { role: 'proprietaire', modules: ['module5'] }, tous, ['Provisions', 'Menus', 'Ménage', 'Plus']],
    ['a collaborator of Budget alone', { role: 'lecteur', modules: ['module5'] }, tous.slice(4), ['Budget', 'Plus']],
  ])('on a phone, %s gets its modules in the Modules panel, the bottom bar and the Plus panel', (_, compte, noms, bas) => {
    act(() => render(<Shell {...shell(compte, 'telephone')} />, racine));
    expect(textes('.tavrim-panneau-modules section:nth-of-type(2) .tavrim-entree')).toEqual(noms);
    expect(textes('.tavrim-barre-inferieure button')).toEqual(bas);
    expect(textes('.tavrim-panneau-plus .tavrim-entree').filter((t) => tous.includes(t!))).toEqual(noms.slice(3));
  });

  it('on the window, the sidebar lists only the modules open to the account', () => {
    act(() => render(<Shell {...shell(operateur, 'bureau')} />, racine));
    expect(textes('.tavrim-barre-laterale .tavrim-entree').filter((t) => tous.includes(t!))).toEqual(tous.slice(0, 3));
  });

  it('the dashboard counts and offers only the modules open to the account', () => {
    const compteurs = { module1: 4, module2: 2, module3: 1, module4: 70, module5: 900 };
    act(() =>
      render(
        <TableauDeBord
          structure={{ nomOrganisme: 'Famille Okemba', paysCode: 'CG', devise: 'XAF' } as never}
          compteurs={compteurs}
          nomComplet="Awa"
          libelleRole="Opérateur"
          permissions={permissionsDuRole('operateur')}
          modules={catalogueAutorise(operateur)}
          secondaire
          telephone={false}
          chargerExemples={async () => ({ ok: true, message: '' })}
          onOuvrirModule={rien}
          onOuvrirAide={rien}
          aujourdhui={async () => ({ ok: false, message: 'Hors ligne.' })}
        />,
        racine,
      ),
    );
    expect(textes('.tavrim-chiffre strong').slice(0, 2)).toEqual(['7', '3']);
    expect(textes('.tavrim-acces')).toEqual([`${tous[0]}4`, `${tous[1]}2`, `${tous[2]}1`]);
    expect(racine.textContent).not.toContain('Budget');
    expect(racine.textContent).not.toContain('Personnel');
  });
});

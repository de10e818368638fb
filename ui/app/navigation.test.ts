import { describe, expect, it } from 'vitest';
import {
  cibleRetour,
  classeLargeur,
  dispositionTelephone,
  empiler,
  etapesTitre,
  navigationRefusee,
  type Emplacement,
} from './navigation';
import { permissionsDuRole } from '../security/permissions';

const mod = (id: string): Emplacement => ({ ecran: 'module', module: id });

describe('back stack', () => {
  it('pushes nothing when the target is the current location, keeps the 40 latest', () => {
    expect(empiler([], mod('module1'), mod('module1'))).toEqual([]);
    expect(empiler([], { ecran: 'accueil' }, { ecran: 'accueil', module: '' })).toEqual([]);
    let pile: Emplacement[] = [];
    let courant: Emplacement = { ecran: 'aide' };
    for (let i = 0; i < 45; i++) {
      const cible = i % 2 ? mod(`module${(i % 5) + 1}`) : { ecran: 'apropos' as const };
      pile = empiler(pile, courant, cible);
      courant = cible;
    }
    expect(pile).toHaveLength(40);
    expect(pile[39]).toEqual(mod('module4'));
  });

  it('pops the last location, then goes home, then does nothing', () => {
    const un = cibleRetour([mod('module1'), mod('module2')], mod('module3'));
    expect(un).toEqual({ cible: mod('module2'), pile: [mod('module1')] });
    expect(cibleRetour([], mod('module1'))).toEqual({ cible: { ecran: 'accueil' }, pile: [] });
    expect(cibleRetour([], { ecran: 'accueil' })).toBeNull();
  });
});

describe('screen access', () => {
  it.each([
    ['parametres', 'operateur', false, true],
    ['parametres', 'proprietaire', false, false],
    ['parametres', 'proprietaire', true, true],
    ['journal', 'gestionnaire', false, false],
    ['journal', 'operateur', false, true],
    ['equipe', 'gestionnaire', false, true],
    ['equipe', 'proprietaire', false, false],
    ['aide', 'lecteur', true, false],
    ['module', 'lecteur', false, false],
  ] as const)('%s for %s (secondary %s) refused: %s', (ecran, role, secondaire, refuse) =>
    expect(navigationRefusee(ecran, permissionsDuRole(role), secondaire)).toBe(refuse),
  );
});

describe('layout', () => {
  it.each([
    [639, 900, false, true],
    [640, 900, false, false],
    [915, 412, true, true], // phone held sideways
    [915, 412, false, false],
    [1000, 480, true, false],
  ])('%i×%i coarse %s → phone %s', (l, h, grossier, telephone) =>
    expect(dispositionTelephone(l, h, grossier)).toBe(telephone),
  );
  it('width classes', () => {
    expect(classeLargeur(1024, false)).toBe('bureau');
    expect(classeLargeur(1023, false)).toBe('tablette');
    expect(classeLargeur(915, true)).toBe('telephone');
  });
  it('title steps go 16.5 → 11.2, then spacing to -0.04 em, then down to 10 px, 60 steps at most', () => {
    const etapes = etapesTitre();
    expect(etapes[0]).toEqual({ taille: 16.5, espacement: 0 });
    expect(etapes.length - 1).toBeLessThanOrEqual(60);
    const fin = etapes[etapes.length - 1];
    expect(fin.espacement).toBe(-0.04);
    expect(fin.taille).toBeGreaterThanOrEqual(10);
    expect(etapes.some((e) => e.taille === 11.3 && e.espacement === -0.04)).toBe(true);
  });
});

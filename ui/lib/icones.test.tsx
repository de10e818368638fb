import { describe, expect, it } from 'vitest';
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { render } from 'preact';
import { Icone, NOMS_ICONES, urlIcone } from './icones';
import catalogue from '../../catalogue/modules.json';

const dossier = resolve(import.meta.dirname, '../../assets/icones');
const fichiers = readdirSync(dossier).filter((f) => f.endsWith('.svg'));

describe('icon files', () => {
  it('the list and the files are the same set', () => {
    expect([...NOMS_ICONES].sort()).toEqual(fichiers.map((f) => f.replace(/\.svg$/, '')).sort());
  });

  it('every module icon of the catalogue exists', () => {
    const modules = catalogue as unknown as { icone: string }[];
    for (const m of modules) expect(NOMS_ICONES).toContain(m.icone);
  });

  it.each(fichiers)('%s is an SVG drawn in the current colour', (fichier) => {
    const svg = readFileSync(join(dossier, fichier), 'utf8');
    expect(svg).toMatch(/<svg [^>]*viewBox="0 0 24 24"/);
    expect(svg).toContain('stroke="currentColor"');
    // A fixed colour would not follow the theme.
    expect(svg).not.toMatch(/(fill|stroke)="#/);
  });
});

describe('Icone', () => {
  const monter = (el: preact.JSX.Element) => {
    const hote = document.createElement('div');
    render(el, hote);
    return hote.firstElementChild as HTMLElement;
  };

  it('points its mask at the named file and takes the size', () => {
    const el = monter(<Icone nom="calendrier" taille={24} />);
    expect(el.classList.contains('tavrim-icone')).toBe(true);
    expect(el.style.getPropertyValue('--tavrim-icone-url')).toBe('url("/icones/calendrier.svg")');
    expect(el.style.width).toBe('24px');
    expect(el.style.height).toBe('24px');
  });

  it.each([
    ['with a title it is a named image', 'Changer de thème', 'img', 'Changer de thème', null],
    ['without a title it is hidden decoration', undefined, null, null, 'true'],
  ])('%s', (_cas, titre, role, libelle, cache) => {
    const el = monter(<Icone nom="mode-sombre" titre={titre} />);
    expect(el.getAttribute('role')).toBe(role);
    expect(el.getAttribute('aria-label')).toBe(libelle);
    expect(el.getAttribute('aria-hidden')).toBe(cache);
  });

  it('an unknown name falls back to a file that exists', () => {
    expect(urlIcone('inexistant')).toBe('/icones/dossier.svg');
    expect(urlIcone('banque')).toBe('/icones/banque.svg');
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appliquerTheme, lireTheme, themeInverse } from './theme';

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  document.head.querySelectorAll('meta[name="theme-color"]').forEach((m) => m.remove());
});
afterEach(() => vi.unstubAllGlobals());

const stockageQuiRefuse = () =>
  vi.stubGlobal('localStorage', {
    getItem: () => {
      throw new Error('refusé');
    },
    setItem: () => {
      throw new Error('plein');
    },
  });

describe('lireTheme', () => {
  it.each([
    // [device value, account value, account asked, expected]
    [null, null, undefined, 'clair'],
    ['sombre', null, undefined, 'sombre'],
    ['clair', null, undefined, 'clair'],
    ['bleu', null, undefined, 'clair'],
    ['sombre', null, 'c1', 'sombre'], // no own choice yet: the device's
    ['sombre', 'clair', 'c1', 'clair'], // the account's own choice wins
    ['clair', 'sombre', 'c1', 'sombre'],
    ['sombre', 'nuit', 'c1', 'sombre'], // an unknown own value is ignored
    ['clair', 'sombre', undefined, 'clair'], // before login only the device counts
  ])('device %s, account %s, asked for %s → %s', (appareil, compte, demande, attendu) => {
    if (appareil !== null) localStorage.setItem('tavrim-theme', appareil);
    if (compte !== null) localStorage.setItem('tavrim-theme-c1', compte);
    expect(lireTheme(demande)).toBe(attendu);
  });

  it('a storage that throws gives the light theme', () => {
    localStorage.setItem('tavrim-theme', 'sombre');
    stockageQuiRefuse();
    expect(lireTheme('c1')).toBe('clair');
  });
});

describe('appliquerTheme', () => {
  it('marks the root, the window colour and both keys', () => {
    appliquerTheme('sombre', 'c1');
    expect(document.documentElement.getAttribute('data-theme')).toBe('sombre');
    expect(document.querySelector<HTMLMetaElement>('meta[name="theme-color"]')?.content).toBe('#1D3F91');
    expect(localStorage.getItem('tavrim-theme')).toBe('sombre');
    expect(localStorage.getItem('tavrim-theme-c1')).toBe('sombre');
  });

  it('switching accounts shows each one its own theme', () => {
    appliquerTheme('sombre', 'c1');
    appliquerTheme(lireTheme('c2'), 'c2'); // c2 has none: inherits the device's dark theme
    expect(lireTheme('c2')).toBe('sombre');
    appliquerTheme('clair', 'c2');
    expect(lireTheme('c1')).toBe('sombre');
    expect(lireTheme('c2')).toBe('clair');
    expect(lireTheme()).toBe('clair');
  });

  it('keeps a single theme-colour meta', () => {
    appliquerTheme('clair');
    appliquerTheme('sombre');
    expect(document.head.querySelectorAll('meta[name="theme-color"]')).toHaveLength(1);
    expect(localStorage.getItem('tavrim-theme-undefined')).toBeNull();
  });

  it('still changes the screen when storage refuses to write', () => {
    stockageQuiRefuse();
    expect(() => appliquerTheme('sombre', 'c1')).not.toThrow();
    expect(document.documentElement.getAttribute('data-theme')).toBe('sombre');
  });

  it('themeInverse swaps the two', () => {
    expect(themeInverse('clair')).toBe('sombre');
    expect(themeInverse('sombre')).toBe('clair');
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { appliquerAffichage, lireAffichage } from './affichage';

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('style');
});
afterEach(() => vi.unstubAllGlobals());

const stocker = (cle: string, v: unknown) => localStorage.setItem(cle, typeof v === 'string' ? v : JSON.stringify(v));
const lu = (cle: string) => JSON.parse(localStorage.getItem(cle) ?? 'null');

describe('reading the form display settings', () => {
  it.each([
    // [layout, stored under the device key, expected]
    ['standard', null, [44, 8]],
    ['phone', null, [40, 2]],
    ['standard', { hauteurChampPx: 60, espacementLibellePx: 1 }, [56, 2]],
    ['standard', { hauteurChampPx: 12, espacementLibellePx: 99 }, [40, 16]],
    ['standard', { hauteurChampPx: 'haut', espacementLibellePx: null }, [44, 8]],
    ['phone', { hauteurChampPx: 'haut', espacementLibellePx: 12 }, [40, 12]],
    ['standard', '{pas du json', [44, 8]],
    ['standard', [50, 10], [44, 8]],
    ['standard', { hauteurChampPx: 44, espacementLibellePx: 8 }, [44, 8]], // the replacement is the phone's only
    ['phone', { hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: true }, [44, 8]],
    ['phone', { hauteurChampPx: 50, espacementLibellePx: 8 }, [50, 8]],
  ] as const)('%s layout, stored %j → %j', (disposition, stocke, [h, e]) => {
    const telephone = disposition === 'phone';
    if (stocke !== null) stocker(telephone ? 'tavrim-form-affichage-android' : 'tavrim-form-affichage', stocke);
    expect(lireAffichage(telephone)).toEqual({ hauteurChampPx: h, espacementLibellePx: e });
  });

  it('prefers the account, else the device, and keeps the two layouts apart', () => {
    stocker('tavrim-form-affichage', { hauteurChampPx: 48, espacementLibellePx: 6 });
    stocker('tavrim-form-affichage-c1', { hauteurChampPx: 52, espacementLibellePx: 12 });
    expect(lireAffichage(false, 'c1')).toEqual({ hauteurChampPx: 52, espacementLibellePx: 12 });
    expect(lireAffichage(false, 'c2')).toEqual({ hauteurChampPx: 48, espacementLibellePx: 6 });
    expect(lireAffichage(true, 'c1')).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
  });

  it('replaces the standard pair on a phone and writes the replacement back for the device and the account', () => {
    stocker('tavrim-form-affichage-android-c1', { hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: false, versionSchema: 2 });
    expect(lireAffichage(true, 'c1')).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
    const attendu = { hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2 };
    expect(lu('tavrim-form-affichage-android-c1')).toEqual(attendu);
    expect(lu('tavrim-form-affichage-android')).toEqual(attendu);
  });
});

describe('applying the form display settings', () => {
  it('clamps, sets the root properties and stores under the layout keys, keeping the mark unless told', () => {
    stocker('tavrim-form-affichage-android-c1', { hauteurChampPx: 48, espacementLibellePx: 4, personnaliseParUtilisateur: true, versionSchema: 2 });
    expect(appliquerAffichage({ hauteurChampPx: 70, espacementLibellePx: 0 }, true, 'c1')).toEqual({ hauteurChampPx: 56, espacementLibellePx: 2 });
    const style = document.documentElement.style;
    expect([style.getPropertyValue('--tavrim-field-height'), style.getPropertyValue('--tavrim-label-gap')]).toEqual(['56px', '2px']);
    expect(lu('tavrim-form-affichage-android-c1')).toEqual({ hauteurChampPx: 56, espacementLibellePx: 2, personnaliseParUtilisateur: true, versionSchema: 2 });
    expect(lu('tavrim-form-affichage-android').personnaliseParUtilisateur).toBe(true);
    expect(localStorage.getItem('tavrim-form-affichage')).toBeNull();

    appliquerAffichage({ hauteurChampPx: 40, espacementLibellePx: 2 }, true, 'c1', false);
    expect(lu('tavrim-form-affichage-android-c1').personnaliseParUtilisateur).toBe(false);
    // A pair chosen on purpose survives the phone replacement.
    appliquerAffichage({ hauteurChampPx: 44, espacementLibellePx: 8 }, true, 'c1', true);
    expect(lireAffichage(true, 'c1')).toEqual({ hauteurChampPx: 44, espacementLibellePx: 8 });
  });

  it('survives a storage that refuses reads and writes', () => {
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('refusé');
      },
      setItem: () => {
        throw new Error('plein');
      },
    });
    expect(lireAffichage(true, 'c1')).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
    expect(appliquerAffichage({ hauteurChampPx: 50, espacementLibellePx: 6 }, false, 'c1')).toEqual({ hauteurChampPx: 50, espacementLibellePx: 6 });
    expect(document.documentElement.style.getPropertyValue('--tavrim-field-height')).toBe('50px');
  });
});

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AlerteSauvegardeAuto } from './AlerteSauvegardeAuto';
import { SauvegardeAuto, type EtatSauvegardeAuto } from './SauvegardeAuto';

let racine: HTMLElement;
beforeEach(() => {
  racine = document.createElement('div');
  document.body.appendChild(racine);
});
afterEach(() => {
  act(() => render(null, racine));
  racine.remove();
});

async function attendre() {
  for (let i = 0; i < 4; i++) await act(async () => { await new Promise((r) => setTimeout(r, 0)); });
}
const champ = (libelle: string) => {
  const label = [...racine.querySelectorAll('label')].find((l) => l.textContent?.trim() === libelle);
  return label ? (document.getElementById(label.htmlFor) as HTMLInputElement) : null;
};
const saisir = (libelle: string, valeur: string) =>
  act(() => {
    const c = champ(libelle)!;
    c.value = valeur;
    c.dispatchEvent(new Event('input', { bubbles: true }));
  });
const cliquer = async (texte: string) => {
  await act(async () => {
    [...racine.querySelectorAll('button')].find((b) => b.textContent?.trim() === texte)!.click();
  });
  await attendre();
};
const alerte = () => racine.querySelector('form [role=alert]')?.textContent ?? '';

const eteinte: EtatSauvegardeAuto = { actif: false, dossier: '', derniere: null, echec: null };
const allumee: EtatSauvegardeAuto = {
  actif: true,
  dossier: 'E:\\Sauvegardes',
  derniere: { instant: '2026-11-24T08:15:30.123Z', fichier: 'dml-sauvegarde-auto-2026-11-24.tavrim.json' },
  echec: null,
};

/** A core that answers the state, and `activer` as given; every call is recorded. */
function coeur(activer: (args: Record<string, unknown>) => unknown) {
  return vi.fn(async (nom: string, args: Record<string, unknown>) => {
    if (nom === 'etat_sauvegarde_auto') return eteinte as never;
    if (nom === 'activer_sauvegarde_auto') return activer(args) as never;
    if (nom === 'desactiver_sauvegarde_auto') return { etat: { ...eteinte, dossier: allumee.dossier }, message: 'Sauvegarde automatique désactivée.' } as never;
    throw new Error(`inattendu : ${nom}`);
  });
}

describe('daily backup settings', () => {
  it('refuses before any call what the form can tell: no folder, a short passphrase, two differing ones', async () => {
    const appeler = coeur(() => ({ etat: allumee, message: 'ok' }));
    act(() => render(<SauvegardeAuto appeler={appeler} />, racine));
    await attendre();
    const cas: [string, string, string, string][] = [
      ['  ', 'manguier du jardin', 'manguier du jardin', 'Indiquez le dossier des sauvegardes automatiques.'],
      ['E:\\Sauvegardes', 'abcde', 'abcde', 'La phrase secrète doit contenir au moins 6 caractères.'],
      ['E:\\Sauvegardes', 'manguier du jardin', 'manguier du jardim', 'Les deux phrases ne correspondent pas.'],
    ];
    for (const [dossier, phrase, confirmation, message] of cas) {
      await saisir('Dossier des sauvegardes *', dossier);
      await saisir('Phrase secrète *', phrase);
      await saisir('Confirmer la phrase secrète', confirmation);
      await cliquer('Activer la sauvegarde automatique');
      expect(alerte()).toBe(message);
    }
    expect(champ('Confirmer la phrase secrète')!.getAttribute('aria-invalid')).toBe('true');
    expect(appeler.mock.calls.map((c) => c[0])).toEqual(['etat_sauvegarde_auto']);
  });

  it("shows the core's refusal of the folder on the folder field and keeps the form", async () => {
    const refus = 'Le dossier « F:\\Cle » est introuvable : branchez la clé USB ou choisissez un autre dossier.';
    const appeler = coeur(() => { throw new Error(refus); });
    act(() => render(<SauvegardeAuto appeler={appeler} />, racine));
    await attendre();
    await saisir('Dossier des sauvegardes *', 'F:\\Cle');
    await saisir('Phrase secrète *', 'manguier du jardin');
    await saisir('Confirmer la phrase secrète', 'manguier du jardin');
    await cliquer('Activer la sauvegarde automatique');
    expect(alerte()).toBe(refus);
    expect(champ('Dossier des sauvegardes *')!.getAttribute('aria-invalid')).toBe('true');
    expect(champ('Phrase secrète *')!.getAttribute('aria-invalid')).toBeNull();
  });

  it('turns on with the folder trimmed and the passphrase once, then forgets the passphrase and can turn off', async () => {
    const appeler = coeur(() => ({ etat: allumee, message: 'Sauvegarde automatique activée : dml-sauvegarde-auto-2026-11-24.tavrim.json est enregistré.' }));
    act(() => render(<SauvegardeAuto appeler={appeler} />, racine));
    await attendre();
    await saisir('Dossier des sauvegardes *', '  E:\\Sauvegardes ');
    await saisir('Phrase secrète *', 'manguier du jardin');
    await saisir('Confirmer la phrase secrète', 'manguier du jardin');
    await cliquer('Activer la sauvegarde automatique');
    expect(appeler).toHaveBeenCalledWith('activer_sauvegarde_auto', { dossier: 'E:\\Sauvegardes', phrase: 'manguier du jardin' });
    expect(racine.querySelector('[role=status]')?.textContent).toContain('Sauvegarde automatique activée');
    expect(racine.textContent).toContain('Activée vers E:\\Sauvegardes');
    expect(racine.textContent).toContain('dml-sauvegarde-auto-2026-11-24.tavrim.json');
    expect(racine.querySelectorAll('input[type=password]')).toHaveLength(0);

    await cliquer('Désactiver la sauvegarde automatique');
    expect(appeler).toHaveBeenLastCalledWith('desactiver_sauvegarde_auto', {});
    expect(champ('Dossier des sauvegardes *')!.value).toBe('E:\\Sauvegardes');
  });
});

describe('dashboard alert', () => {
  const avec = (etat: EtatSauvegardeAuto) => vi.fn(async () => etat as never);
  it('shows a failure of a backup that is on, and nothing otherwise', async () => {
    const echec = { instant: '2026-11-25T00:05:00.000Z', message: 'Le dossier « E:\\Sauvegardes » est introuvable.' };
    const cas: [EtatSauvegardeAuto, boolean][] = [
      [{ ...allumee, echec }, true],
      [allumee, false],
      [{ ...eteinte, echec }, false],
    ];
    for (const [etat, visible] of cas) {
      act(() => render(<AlerteSauvegardeAuto appeler={avec(etat)} />, racine));
      await attendre();
      const ligne = racine.querySelector('[data-testid=alerte-sauvegarde-auto]');
      expect(ligne !== null).toBe(visible);
      if (visible) {
        expect(ligne!.getAttribute('role')).toBe('alert');
        expect(ligne!.textContent).toContain('Sauvegarde automatique en échec');
        expect(ligne!.textContent).toContain(echec.message);
      }
      act(() => render(null, racine));
    }
  });
});

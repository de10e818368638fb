import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BoutonsSauvegarde } from './BoutonsSauvegarde';
import { DialogueSauvegarde } from './DialogueSauvegarde';

// The File saver is the desktop's: here it only reports what it was given.
const echange = vi.hoisted(() => ({ enregistres: [] as string[] }));
vi.mock('./echange', async (original) => ({
  ...(await original<typeof import('./echange')>()),
  enregistrerJson: async (f: { nom_fichier: string }) => {
    echange.enregistres.push(f.nom_fichier);
    return { ok: true, chemin: f.nom_fichier, message: `Fichier enregistré dans\u00a0: ${f.nom_fichier}` };
  },
}));

let racine: HTMLElement;
beforeEach(() => {
  echange.enregistres = [];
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
  const label = [...document.querySelectorAll('label')].find((l) => l.textContent?.trim() === libelle);
  return label ? document.getElementById(label.htmlFor) as HTMLInputElement : null;
};
const saisir = (libelle: string, valeur: string) =>
  act(() => {
    const c = champ(libelle)!;
    c.value = valeur;
    c.dispatchEvent(new Event('input', { bubbles: true }));
  });
const cliquer = async (texte: string) => {
  await act(async () => {
    [...document.querySelectorAll('button')].find((b) => b.textContent?.trim().endsWith(texte))!.click();
  });
  await attendre();
};
const alerte = () => document.querySelector('[role=dialog] [role=alert], [role=alertdialog] [role=alert]');

describe('backup export', () => {
  it('asks the passphrase twice: differing entries send nothing to the core and write no file', async () => {
    const appeler = vi.fn(async () => ({ nom_fichier: 'sauvegarde.json', contenu: '{}' }) as never);
    act(() => render(<BoutonsSauvegarde appeler={appeler} />, racine));
    await cliquer('Exporter sauvegarde AES-256-GCM');

    // The length rule is checked first, as before.
    await saisir('Phrase secrète *', 'abcde');
    await saisir('Confirmer la phrase secrète', 'abcdef');
    await cliquer('Chiffrer et enregistrer');
    expect(alerte()?.textContent).toBe('La phrase secrète doit contenir au moins 6 caractères.');

    for (const confirmation of ['', 'Mangue mûre 2027', 'Mangue mûre 2026 ']) {
      await saisir('Phrase secrète *', 'Mangue mûre 2026');
      await saisir('Confirmer la phrase secrète', confirmation);
      await cliquer('Chiffrer et enregistrer');
      expect(alerte()?.textContent).toBe('Les deux phrases ne correspondent pas.');
      expect(champ('Confirmer la phrase secrète')!.getAttribute('aria-invalid')).toBe('true');
      expect(champ('Confirmer la phrase secrète')!.getAttribute('aria-describedby')).toBe(alerte()!.id);
    }
    expect(appeler).not.toHaveBeenCalled();
    expect(echange.enregistres).toEqual([]);

    await saisir('Confirmer la phrase secrète', 'Mangue mûre 2026');
    await cliquer('Chiffrer et enregistrer');
    expect(appeler).toHaveBeenCalledWith('exporter_sauvegarde', { phrase: 'Mangue mûre 2026' });
    expect(echange.enregistres).toEqual(['sauvegarde.json']);
  });
});

describe('backup restore', () => {
  it('asks the passphrase once', async () => {
    const onValider = vi.fn(async () => null);
    act(() => render(<DialogueSauvegarde mode="restauration" onValider={onValider} onFermer={() => undefined} />, racine));
    expect(champ('Confirmer la phrase secrète')).toBeNull();
    await saisir('Phrase secrète *', 'abcdef');
    await cliquer('Déchiffrer et restaurer');
    expect(onValider).toHaveBeenCalledWith('abcdef');
  });
});

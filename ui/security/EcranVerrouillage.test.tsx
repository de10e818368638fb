import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EcranVerrouillage } from './EcranVerrouillage';
import type { Compte, SessionOuverte } from './session';

const proprio: Compte = { id: 'p1', identifiant: 'maman', nom_complet: 'Awa', role: 'proprietaire', actif: true };
const awa: Compte = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Mbemba', role: 'operateur', actif: true };
const revoque: Compte = { id: 'c2', identifiant: 'paul', nom_complet: 'Paul', role: 'lecteur', actif: false };
const ouverte: SessionOuverte = { session: 's'.repeat(64), compte: proprio, code_secours: 'BCDE-FGHJ-KLMN-PQRS-TUVW' };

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
  const label = [...document.querySelectorAll('label')].find((l) => l.textContent?.trim() === libelle);
  return label ? (document.getElementById(label.htmlFor) as HTMLInputElement) : null;
};
const saisir = (libelle: string, valeur: string) =>
  act(() => {
    const c = champ(libelle)!;
    c.value = valeur;
    c.dispatchEvent(new Event('input', { bubbles: true }));
  });
const bouton = (texte: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === texte);
const cliquer = async (texte: string) => {
  await act(async () => bouton(texte)!.click());
  await attendre();
};
const alerte = () => document.querySelector('[role=alert]')?.textContent ?? null;

function afficher(comptes: Compte[]) {
  const p = {
    comptes,
    raison: '',
    deverrouiller: vi.fn(async () => ouverte),
    onDeverrouille: vi.fn(async () => undefined),
    recuperer: vi.fn(async (_code: string, _pin: string): Promise<SessionOuverte> => ouverte),
    changerPin: vi.fn(async (_identifiant: string, _actuel: string, _nouveau: string): Promise<unknown> => null),
  };
  act(() => render(<EcranVerrouillage {...p} />, racine));
  return p;
}

describe('Lock screen: "Code PIN oublié ?"', () => {
  it('is offered only while an active owner account exists; "Changer mon code PIN" always', () => {
    afficher([awa]);
    expect(bouton('Code PIN oublié ?')).toBeUndefined();
    expect(bouton('Changer mon code PIN')).toBeDefined();
    act(() => render(null, racine));
    afficher([proprio, awa]);
    expect(bouton('Code PIN oublié ?')).toBeDefined();
  });

  it('checks the code and the new PIN typed twice before asking the core, and refuses with the exact sentences', async () => {
    const p = afficher([proprio, awa]);
    await cliquer('Code PIN oublié ?');
    const cas: [string, string, string, string][] = [
      ['BCDE-FGHJ', '654321', '654321', 'Le code de secours comporte 20 lettres et chiffres, comme sur votre fiche de secours.'],
      ['BCDE-FGHJ-KLMN-PQRS-TUV0', '654321', '654321', 'Le code de secours comporte 20 lettres et chiffres, comme sur votre fiche de secours.'],
      ['BCDE-FGHJ-KLMN-PQRS-TUVW', '6543', '6543', 'Le code PIN doit comporter exactement 6 chiffres.'],
      ['BCDE-FGHJ-KLMN-PQRS-TUVW', '654321', '654322', 'Les deux codes PIN ne correspondent pas.'],
      ['BCDE-FGHJ-KLMN-PQRS-TUVW', '654321', '', 'Les deux codes PIN ne correspondent pas.'],
    ];
    for (const [code, pin, confirmation, message] of cas) {
      await saisir('Code de secours *', code);
      await saisir('Nouveau code PIN (6 chiffres) *', pin);
      await saisir('Confirmer le nouveau code PIN *', confirmation);
      await cliquer('Remplacer mon code PIN');
      expect(alerte(), code + pin + confirmation).toBe(message);
    }
    expect(p.recuperer).not.toHaveBeenCalled();

    // The core's refusal is shown, and nothing opens.
    p.recuperer.mockRejectedValueOnce(new Error('Code de secours incorrect.'));
    await saisir('Confirmer le nouveau code PIN *', '654321');
    await cliquer('Remplacer mon code PIN');
    expect(alerte()).toBe('Code de secours incorrect.');
    expect(p.onDeverrouille).not.toHaveBeenCalled();

    // Lower case and spaces are read as the printed code.
    await saisir('Code de secours *', ' bcde fghj klmn pqrs tuvw ');
    await cliquer('Remplacer mon code PIN');
    expect(p.recuperer).toHaveBeenLastCalledWith('BCDEFGHJKLMNPQRSTUVW', '654321');
    expect(p.onDeverrouille).toHaveBeenCalledWith(ouverte);
  });

  it('"Retour" comes back to the PIN form', async () => {
    afficher([proprio]);
    await cliquer('Code PIN oublié ?');
    await cliquer('Retour');
    expect(champ('Code PIN (6 chiffres) *')).not.toBeNull();
  });
});

describe('Lock screen: "Changer mon code PIN"', () => {
  it('refuses before the core what it can, then the wrong current PIN, and comes back to unlock once changed', async () => {
    const p = afficher([proprio, awa, revoque]);
    await cliquer('Changer mon code PIN');
    await act(() => {
      const select = champ('Compte *') as unknown as HTMLSelectElement;
      select.value = 'awa';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    const cas: [string, string, string, string][] = [
      ['2222', '333333', '333333', 'Saisissez votre code PIN personnel à 6 chiffres.'],
      ['222222', '3333', '3333', 'Le code PIN doit comporter exactement 6 chiffres.'],
      ['222222', '333333', '333334', 'Les deux codes PIN ne correspondent pas.'],
    ];
    for (const [actuel, nouveau, confirmation, message] of cas) {
      await saisir('Code PIN actuel *', actuel);
      await saisir('Nouveau code PIN (6 chiffres) *', nouveau);
      await saisir('Confirmer le nouveau code PIN *', confirmation);
      await cliquer('Enregistrer le nouveau code PIN');
      expect(alerte(), actuel + nouveau + confirmation).toBe(message);
    }
    expect(p.changerPin).not.toHaveBeenCalled();

    await saisir('Confirmer le nouveau code PIN *', '333333');
    p.changerPin.mockRejectedValueOnce(new Error('Code PIN incorrect. Veuillez réessayer.'));
    await cliquer('Enregistrer le nouveau code PIN');
    expect(alerte()).toBe('Code PIN incorrect. Veuillez réessayer.');
    expect(champ('Code PIN actuel *')!.value).toBe('');

    await saisir('Code PIN actuel *', '222222');
    await cliquer('Enregistrer le nouveau code PIN');
    expect(p.changerPin).toHaveBeenLastCalledWith('awa', '222222', '333333');
    expect(champ('Code PIN (6 chiffres) *')).not.toBeNull();
    expect(document.querySelector('[role=status].tavrim-acces-information')?.textContent).toBe(
      'Votre code PIN a été modifié. Déverrouillez avec le nouveau code.',
    );
    // The account chosen stays chosen for the unlock.
    expect((champ('Compte *') as unknown as HTMLSelectElement).value).toBe('awa');
  });

  it('a revoked account typed by name is refused without asking the core', async () => {
    const p = afficher([proprio, revoque]);
    await cliquer('Changer mon code PIN');
    await saisir('Compte *', 'Paul');
    await saisir('Code PIN actuel *', '222222');
    await saisir('Nouveau code PIN (6 chiffres) *', '333333');
    await saisir('Confirmer le nouveau code PIN *', '333333');
    await cliquer('Enregistrer le nouveau code PIN');
    expect(alerte()).toBe('Ce compte a été révoqué par le Propriétaire.');
    expect(p.changerPin).not.toHaveBeenCalled();
  });
});

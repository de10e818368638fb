import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { CarteConnexionRenforcee, ETAT_ACTIVE, ETAT_DESACTIVEE } from './CarteConnexionRenforcee';

let racine: HTMLElement;
beforeEach(() => {
  racine = document.createElement('div');
  document.body.appendChild(racine);
});
afterEach(() => {
  act(() => render(null, racine));
  racine.remove();
});
const attendre = () => act(() => new Promise((r) => setTimeout(r, 0)));

it('shows the stored choice, says what it means, and asks the core to change it', async () => {
  let stockee = false;
  const appels: [string, Record<string, unknown>][] = [];
  const messages: string[] = [];
  const appeler = async <T,>(commande: string, args: Record<string, unknown>): Promise<T> => {
    appels.push([commande, args]);
    if (commande === 'regler_connexion_renforcee') {
      stockee = args.active === true;
      return { active: stockee, message: 'Connexion renforcée activée.' } as T;
    }
    return stockee as T;
  };
  await act(() => render(<CarteConnexionRenforcee appeler={appeler} onMessage={(m) => messages.push(m)} />, racine));
  await attendre();
  const caseACocher = racine.querySelector<HTMLInputElement>('[data-testid=case-connexion-renforcee]')!;
  expect(caseACocher.checked).toBe(false);
  expect(racine.querySelector('[role=status]')?.textContent).toBe(ETAT_DESACTIVEE);
  expect(racine.textContent).toContain('Connexion renforcée');

  caseACocher.checked = true;
  await act(() => {
    caseACocher.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await attendre();
  expect(appels).toContainEqual(['regler_connexion_renforcee', { active: true }]);
  expect(caseACocher.checked).toBe(true);
  expect(racine.querySelector('[role=status]')?.textContent).toBe(ETAT_ACTIVE);
  expect(messages).toEqual(['Connexion renforcée activée.']);
});

it('keeps the box as it was when the core refuses', async () => {
  const messages: string[] = [];
  const appeler = async <T,>(commande: string): Promise<T> => {
    if (commande === 'regler_connexion_renforcee') throw new Error('Action réservée au Propriétaire.');
    return true as T;
  };
  await act(() => render(<CarteConnexionRenforcee appeler={appeler} onMessage={(m) => messages.push(m)} />, racine));
  await attendre();
  const caseACocher = racine.querySelector<HTMLInputElement>('[data-testid=case-connexion-renforcee]')!;
  expect(caseACocher.checked).toBe(true);
  caseACocher.checked = false;
  await act(() => {
    caseACocher.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await attendre();
  expect(caseACocher.checked).toBe(true);
  expect(messages.at(-1)).toContain('Propriétaire');
});

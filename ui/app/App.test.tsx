import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// A core behind the bridge: its answers are set per test; a command can be held back.
const coeur = vi.hoisted(() => {
  const etat = {
    reponses: {} as Record<string, () => unknown>,
    retenues: {} as Record<string, Promise<void>>,
    perdue: null as ((raison: string) => void) | null,
    appels: [] as string[],
  };
  return {
    etat,
    module: {
      CLE_SESSION: 'tavrim-session-id',
      pontPresent: () => true,
      hoteNatifPresent: () => true,
      definirSession: () => undefined,
      quandSessionPerdue: (f: ((raison: string) => void) | null) => {
        etat.perdue = f;
      },
      invoquer: async (commande: string) => {
        etat.appels.push(commande);
        await etat.retenues[commande];
        const r = etat.reponses[commande];
        if (!r) throw new Error(`commande inconnue : ${commande}`);
        return r();
      },
    },
  };
});
vi.mock('../lib/hote', () => coeur.module);

import { App } from './App';

const proprio = { id: 'p1', identifiant: 'Proprietaire', nom_complet: 'Awa', role: 'proprietaire', actif: true };
let racine: HTMLElement;

async function attendre() {
  for (let i = 0; i < 6; i++) await act(async () => { await new Promise((r) => setTimeout(r, 0)); });
}

beforeEach(() => {
  coeur.etat.reponses = {
    comptes_publics: () => [proprio],
    session_courante: () => ({ compte: proprio }),
    lire_structure: () => ({ nomOrganisme: 'Famille Essai' }),
    compter_enregistrements: () => ({ provisions_stocks: 4 }),
    verrouiller: () => null,
  };
  coeur.etat.retenues = {};
  coeur.etat.appels = [];
  sessionStorage.setItem('tavrim-session-uid', 'p1');
  sessionStorage.setItem('tavrim-session-id', 's1');
  racine = document.createElement('div');
  document.body.appendChild(racine);
});
afterEach(() => {
  render(null, racine);
  racine.remove();
  sessionStorage.clear();
});

describe('start-up', () => {
  it('shows the dashboard only once the record counts arrived, never an empty store first', async () => {
    let liberer!: () => void;
    coeur.etat.retenues.compter_enregistrements = new Promise<void>((ok) => (liberer = ok));
    render(<App />, racine);
    await attendre();
    expect(racine.textContent).toContain('Chargement de TAVRIM Domelia Pro...');
    expect(racine.textContent).not.toContain('Charger des exemples');
    liberer();
    await attendre();
    expect(racine.textContent).toContain('Tableau de bord — Famille Essai');
    expect(racine.textContent).toContain('Session\u00a0: Awa (Propriétaire)');
    expect(racine.querySelector('.tavrim-chiffre strong')?.textContent).toBe('4');
    expect(racine.textContent).not.toContain('Charger des exemples');
  });

  it('locks when the core answers that the session is gone, and tells the core to close it', async () => {
    render(<App />, racine);
    await attendre();
    expect(racine.textContent).toContain('Tableau de bord');
    await act(async () => coeur.etat.perdue?.("Session verrouillée : déverrouillez l'application avec votre code PIN."));
    await attendre();
    expect(racine.textContent).toContain("Session verrouillée : déverrouillez l'application avec votre code PIN.");
    expect(racine.querySelector('button[type="submit"]')?.textContent).toBe("Déverrouiller l'application");
    expect(coeur.etat.appels).toContain('verrouiller');
    expect(sessionStorage.getItem('tavrim-session-uid')).toBeNull();
  });
});

describe('first run', () => {
  const saisir = (id: string, valeur: string) => {
    const champ = racine.querySelector<HTMLInputElement>(`#${id}`)!;
    act(() => {
      champ.value = valeur;
      champ.dispatchEvent(new Event('input', { bubbles: true }));
    });
  };
  const creer = () =>
    [...racine.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Créer le compte et démarrer')!.click();

  it('asks the PIN twice and creates nothing while the two entries differ', async () => {
    coeur.etat.reponses.comptes_publics = () => [];
    coeur.etat.reponses.creer_proprietaire = () => ({ compte: proprio, session: 's2' });
    sessionStorage.clear();
    render(<App />, racine);
    await attendre();
    expect(racine.textContent).toContain("Initialisation de l'appareil maître");

    saisir('assistant-pin', '024680');
    saisir('assistant-pin-confirmation', '024681');
    await act(async () => creer());
    await attendre();
    const alerte = racine.querySelector('[role=alert]');
    expect(alerte?.textContent).toBe('Les deux codes PIN ne correspondent pas.');
    const confirmation = racine.querySelector('#assistant-pin-confirmation')!;
    expect(confirmation.getAttribute('aria-invalid')).toBe('true');
    expect(confirmation.getAttribute('aria-describedby')).toBe(alerte?.id);
    expect(racine.querySelector('label[for=assistant-pin-confirmation]')?.textContent?.trim()).toBe('Confirmer le code PIN');
    expect(coeur.etat.appels).not.toContain('creer_proprietaire');

    saisir('assistant-pin-confirmation', '024680');
    await act(async () => creer());
    await attendre();
    expect(coeur.etat.appels).toContain('creer_proprietaire');
  });
});

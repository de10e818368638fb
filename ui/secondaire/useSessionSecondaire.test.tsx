import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { structureParDefaut } from '../lib/montant';
import type { ClientSecondaire, EtatSecondaire, EvenementsSecondaire } from './contrat';
import { useSessionSecondaire } from './useSessionSecondaire';

const compte = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', actif: true };
const etat = (connecte: boolean): EtatSecondaire => ({
  connecte, compte: connecte ? compte : null, structure: structureParDefaut(), tables: {}, versionTables: 0, enLigne: true, enAttente: 0,
});

describe('the phone session in the shell', () => {
  const hote = document.createElement('div');
  afterEach(() => {
    render(null, hote);
    vi.useRealTimers();
  });

  it('exchanges every 4 s while connected, never two at once, and stops when the session ends', async () => {
    vi.useFakeTimers();
    let evenements!: EvenementsSecondaire;
    let enCours: (() => void) | null = null;
    const synchroniser = vi.fn(() => new Promise<void>((ok) => (enCours = ok)));
    const fabrique = (e: EvenementsSecondaire) => {
      evenements = e;
      return { etat: () => etat(true), synchroniser } as unknown as ClientSecondaire;
    };
    function Essai() {
      useSessionSecondaire(true, fabrique, { onConflits: () => undefined, onSessionPerdue: () => undefined });
      return null;
    }
    await act(() => render(<Essai />, hote));

    await act(async () => void (await vi.advanceTimersByTimeAsync(4000)));
    expect(synchroniser).toHaveBeenCalledTimes(1);
    // The first exchange still runs (slow Wi-Fi): the next ticks wait for it.
    await act(async () => void (await vi.advanceTimersByTimeAsync(8000)));
    expect(synchroniser).toHaveBeenCalledTimes(1);
    await act(async () => enCours!());
    await act(async () => void (await vi.advanceTimersByTimeAsync(4000)));
    expect(synchroniser).toHaveBeenCalledTimes(2);
    await act(async () => enCours!());

    await act(() => evenements.changement(etat(false)));
    await act(async () => void (await vi.advanceTimersByTimeAsync(20000)));
    expect(synchroniser).toHaveBeenCalledTimes(2);
  });
});

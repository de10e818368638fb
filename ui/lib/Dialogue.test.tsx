import { render } from 'preact';
import { useState } from 'preact/hooks';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Dialogue } from './Dialogue';

let racine: HTMLElement;
beforeEach(() => {
  racine = document.createElement('div');
  document.body.appendChild(racine);
});
afterEach(() => {
  act(() => render(null, racine));
  racine.remove();
});

function Page(props: { onFermer(): void }) {
  const [ouvert, setOuvert] = useState(false);
  const fermer = () => { props.onFermer(); setOuvert(false); };
  return (
    <>
      <nav><button type="button" id="derriere">Derrière</button></nav>
      <main>
        <button type="button" id="ouvreur" onClick={() => setOuvert(true)}>Supprimer</button>
        {ouvert && (
          <Dialogue alerte titre="Confirmer la suppression" texte="Voulez-vous supprimer ?" onFermer={fermer}
            actions={<>
              <button type="button" data-focus-initial id="annuler" onClick={fermer}>Annuler</button>
              <button type="button" id="confirmer">Confirmer la suppression</button>
            </>} />
        )}
      </main>
    </>
  );
}

const actif = () => document.activeElement?.id;
const touche = (key: string, shiftKey = false) =>
  act(() => { (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true })); });

describe('the dialog', () => {
  it('takes the focus, keeps Tab inside, closes on Escape and gives the focus back; the page behind is inert meanwhile', () => {
    const onFermer = vi.fn();
    act(() => render(<Page onFermer={onFermer} />, racine));
    const ouvreur = racine.querySelector<HTMLButtonElement>('#ouvreur')!;
    ouvreur.focus();
    act(() => ouvreur.click());

    const boite = racine.querySelector('[role="alertdialog"]')!;
    const titre = document.getElementById(boite.getAttribute('aria-labelledby')!)!;
    expect(titre.textContent).toBe('Confirmer la suppression');
    expect(document.getElementById(boite.getAttribute('aria-describedby')!)?.textContent).toBe('Voulez-vous supprimer ?');
    expect(boite.getAttribute('aria-modal')).toBe('true');
    expect(actif()).toBe('annuler');
    expect(racine.querySelector('nav')!.hasAttribute('inert')).toBe(true);
    expect(ouvreur.hasAttribute('inert')).toBe(true);

    // Past either end, Tab comes round to the other end (within the box the browser moves it).
    touche('Tab', true);
    expect(actif()).toBe('confirmer');
    touche('Tab');
    expect(actif()).toBe('annuler');

    touche('Escape');
    expect(onFermer).toHaveBeenCalledTimes(1);
    expect(racine.querySelector('[role="alertdialog"]')).toBeNull();
    expect(racine.querySelector('nav')!.hasAttribute('inert')).toBe(false);
    expect(actif()).toBe('ouvreur');
  });

  it('answers Escape only in the innermost of two open dialogs', () => {
    const exterieur = vi.fn();
    const interieur = vi.fn();
    act(() => render(
      <Dialogue titre="Création rapide" onFermer={exterieur}>
        <input id="champ" />
        <Dialogue titre="Calendrier" onFermer={interieur}><button type="button" id="jour">12</button></Dialogue>
      </Dialogue>, racine));
    expect(actif()).toBe('jour');
    expect(racine.querySelector('#champ')!.hasAttribute('inert')).toBe(true);
    touche('Escape');
    expect(interieur).toHaveBeenCalledTimes(1);
    expect(exterieur).not.toHaveBeenCalled();
  });
});

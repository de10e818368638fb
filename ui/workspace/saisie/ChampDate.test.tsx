import { render } from 'preact';
import { useState } from 'preact/hooks';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChampDate, calendrierOuvert } from './ChampDate';
import { ChampNombre } from './ChampNombre';
import { dateDuJour } from './date';
import { demanderRetour } from '../../lib/retour';

let racine: HTMLElement;
beforeEach(() => {
  racine = document.createElement('div');
  document.body.appendChild(racine);
});
afterEach(() => {
  render(null, racine);
  racine.remove();
});

function Banc(props: { depart: string; obligatoire?: boolean; suivi(t: string): void }) {
  const [texte, setTexte] = useState(props.depart);
  return (
    <ChampDate id="d" libelle="Date prévue *" obligatoire={props.obligatoire ?? true} valeur={texte}
      onChange={(t) => { setTexte(t); props.suivi(t); }} />
  );
}

function monter(depart: string, obligatoire = true) {
  const suivi = vi.fn();
  act(() => render(<Banc depart={depart} obligatoire={obligatoire} suivi={suivi} />, racine));
  return suivi;
}
const boite = () => racine.querySelector<HTMLInputElement>('#d')!;
const erreur = () => racine.querySelector('#d-erreur')?.textContent ?? '';
const bouton = (t: string) => [...racine.querySelectorAll('button')].find((b) => b.textContent?.trim() === t)!;
const selects = () => [...racine.querySelectorAll<HTMLSelectElement>('.tavrim-calendrier select')];
function taper(valeur: string) {
  act(() => {
    boite().value = valeur;
    boite().dispatchEvent(new Event('input', { bubbles: true }));
  });
}
function cliquer(el: Element) {
  act(() => (el as HTMLElement).click());
}
function ouvrirCalendrier() {
  cliquer(racine.querySelector('.tavrim-date-bouton')!);
}

describe('date input', () => {
  it('masks, checks while typing and converts a pasted ISO date', () => {
    const suivi = monter('');
    taper('32');
    expect(erreur()).toBe('Le jour doit être compris entre 01 et 31.');
    taper('1513');
    expect(boite().value).toBe('15/13');
    expect(erreur()).toBe('Le mois doit être compris entre 01 et 12.');
    taper('2026-01-15');
    expect(boite().value).toBe('15/01/2026');
    expect(suivi).toHaveBeenLastCalledWith('15/01/2026');
    expect(erreur()).toBe('');
  });

  it.each([
    ['', true, 'La date est obligatoire (format JJ/MM/AAAA).'],
    ['', false, ''],
    ['31/02/2026', true, "La date 31/02/2026 n'existe pas dans le calendrier."],
    ['2/1', true, 'Format attendu\u00a0: JJ/MM/AAAA (ex. 20/11/2026).'],
  ])('leaving %j (required %s) shows %j', (valeur, obligatoire, attendu) => {
    monter(valeur, obligatoire);
    act(() => { boite().dispatchEvent(new FocusEvent('blur')); });
    expect(erreur()).toBe(attendu);
  });

  it('shows March 2026 starting on a Sunday in a Monday-first grid, and picks a day', () => {
    const suivi = monter('01/03/2026');
    ouvrirCalendrier();
    expect(calendrierOuvert()).toBe(true);
    expect(selects().map((s) => s.value)).toEqual(['3', '2026']);
    const cases = [...racine.querySelectorAll('.tavrim-calendrier-grille > *')].slice(7);
    expect([...racine.querySelectorAll('.tavrim-calendrier-entete')].map((e) => e.textContent).join(' ')).toBe('Lu Ma Me Je Ve Sa Di');
    expect(cases.slice(0, 7).map((c) => c.textContent)).toEqual(['', '', '', '', '', '', '1']);
    expect(racine.querySelector('.tavrim-calendrier-choisi')!.textContent).toBe('1');
    cliquer(cases.find((c) => c.textContent === '15')!);
    expect(suivi).toHaveBeenLastCalledWith('15/03/2026');
    expect(racine.querySelector('.tavrim-calendrier')).toBeNull();
    expect(calendrierOuvert()).toBe(false);
    expect(racine.querySelector<HTMLInputElement>('input[type="date"]')!.value).toBe('2026-03-15');
  });

  it('bounds the decade jumps to 1920 and 2050', () => {
    monter('10/06/1925');
    ouvrirCalendrier();
    cliquer(bouton('-10a'));
    expect(selects()[1].value).toBe('1920');
    act(() => {
      selects()[1].value = '2045';
      selects()[1].dispatchEvent(new Event('change', { bubbles: true }));
    });
    cliquer(bouton('+10a'));
    expect(selects()[1].value).toBe('2050');
  });

  it('closes on Escape, on the shell back event and on a press outside; Aujourd\'hui sets today', () => {
    const suivi = monter('xx');
    ouvrirCalendrier();
    const d = new Date();
    expect(selects().map((s) => s.value)).toEqual([String(d.getMonth() + 1), String(d.getFullYear())]);
    act(() => { boite().dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); });
    expect(calendrierOuvert()).toBe(false);
    ouvrirCalendrier();
    act(() => { demanderRetour('saisie'); });
    expect(calendrierOuvert()).toBe(false);
    ouvrirCalendrier();
    act(() => { document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })); });
    expect(calendrierOuvert()).toBe(false);
    ouvrirCalendrier();
    cliquer(bouton("Aujourd'hui"));
    expect(suivi).toHaveBeenLastCalledWith(dateDuJour());
    expect(calendrierOuvert()).toBe(false);
  });

  it('selects the day, month or year under the caret on double click', () => {
    monter('20/11/2026');
    for (const [caret, attendu] of [[1, [0, 2]], [4, [3, 5]], [8, [6, 10]]] as const) {
      boite().setSelectionRange(caret, caret);
      act(() => { boite().dispatchEvent(new MouseEvent('dblclick', { bubbles: true })); });
      expect([boite().selectionStart, boite().selectionEnd]).toEqual(attendu);
    }
  });
});

describe('number input', () => {
  function BancNombre(props: { suivi(v: number | '' | string): void }) {
    const [v, setV] = useState<number | '' | string>('');
    return <ChampNombre id="n" valeur={v} onChange={(x) => { setV(x); props.suivi(x); }} />;
  }
  it('stores whole numbers and shows thousands spaces once left', () => {
    const suivi = vi.fn();
    act(() => render(<BancNombre suivi={suivi} />, racine));
    const el = racine.querySelector<HTMLInputElement>('#n')!;
    act(() => { el.dispatchEvent(new FocusEvent('focus')); });
    const taperNombre = (t: string) => act(() => { el.value = t; el.dispatchEvent(new Event('input', { bubbles: true })); });
    // A lone "-" stores nothing but stays in the box, so that "-5" can be typed (and refused later).
    taperNombre('-');
    expect(suivi).toHaveBeenLastCalledWith('');
    expect(el.value).toBe('-');
    taperNombre('-5');
    expect(suivi).toHaveBeenLastCalledWith(-5);
    expect(el.value).toBe('-5');
    // A decimal mark in a whole-number field: kept as typed, explained at once, never read as 125.
    taperNombre('12,5');
    expect(suivi).toHaveBeenLastCalledWith('12,5');
    expect(el.value).toBe('12,5');
    expect(racine.querySelector('#n-saisie')?.textContent).toContain('Nombre entier attendu');
    expect(el.getAttribute('aria-describedby')).toBe('n-saisie');
    act(() => { el.dispatchEvent(new FocusEvent('blur')); });
    expect(el.value).toBe('12,5');
    act(() => { el.dispatchEvent(new FocusEvent('focus')); });
    taperNombre('1 250 000 FCFA');
    expect(racine.querySelector('#n-saisie')).toBeNull();
    expect(suivi).toHaveBeenLastCalledWith(1250000);
    expect(el.value).toBe('1250000');
    act(() => { el.dispatchEvent(new FocusEvent('blur')); });
    expect(el.value).toBe('1 250 000');
  });
});

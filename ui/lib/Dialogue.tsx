// Every modal of the application goes through here, so that all of them behave the same with a
// keyboard: focus moves in on opening, Tab stays inside, Escape does what the shell's back request
// does for that dialog, focus returns to the opener, and the page behind cannot be reached.
import type { ComponentChildren, RefObject } from 'preact';
import { useEffect, useId, useLayoutEffect, useRef } from 'preact/hooks';

const FOCALISABLES = [
  'a[href]', 'button:not([disabled])', 'input:not([disabled]):not([type="hidden"])', 'select:not([disabled])',
  'textarea:not([disabled])', '[tabindex]:not([tabindex="-1"])',
].join(',');

/** What Tab can reach inside a box, in order (hidden and tab-skipped elements left out). */
export function focalisables(boite: HTMLElement): HTMLElement[] {
  return [...boite.querySelectorAll<HTMLElement>(FOCALISABLES)].filter(
    (el) => el.getAttribute('tabindex') !== '-1' && !el.closest('[inert], [hidden], [aria-hidden="true"]'),
  );
}

/** The first field to fill: a text box, list or area that is neither read-only nor disabled. */
export function premierChamp(boite: HTMLElement): HTMLElement | null {
  return focalisables(boite).find((el) => {
    const champ = el as HTMLInputElement;
    return /^(INPUT|SELECT|TEXTAREA)$/.test(el.tagName) && !champ.readOnly && champ.type !== 'checkbox';
  }) ?? null;
}

/** A finger rather than a mouse: focusing a field there would raise the on-screen keyboard. */
export function pointeurTactile(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
}

// Open traps, latest last. Only the innermost answers Tab and Escape: the latest one that holds no
// other (a box and a popup inside it mount in the same pass, the inner one first).
const pile: { jeton: symbol; boite: HTMLElement }[] = [];

function auDessus(): symbol | undefined {
  for (let i = pile.length - 1; i >= 0; i--) {
    const { jeton, boite } = pile[i];
    if (!pile.some((autre) => autre.boite !== boite && boite.contains(autre.boite))) return jeton;
  }
  return undefined;
}

/** Makes everything outside `boite` inert (siblings of the box and of each of its ancestors). */
function rendreInerte(boite: HTMLElement): () => void {
  const touches: Element[] = [];
  for (let el: HTMLElement | null = boite; el && el !== document.body; el = el.parentElement) {
    const parent: HTMLElement | null = el.parentElement;
    if (!parent) break;
    for (const frere of Array.from(parent.children) as Element[]) {
      if (frere === el || frere.hasAttribute('inert') || frere.tagName === 'SCRIPT' || frere.tagName === 'STYLE') continue;
      frere.setAttribute('inert', '');
      touches.push(frere);
    }
  }
  return () => touches.forEach((el) => el.removeAttribute('inert'));
}

export interface OptionsPiege {
  /** Escape: the same action as the shell's back request for this box. */
  onEchap(): void;
  /** Element to focus on opening; by default the box's element marked `data-focus-initial`, else its first focusable. */
  focusInitial?: (boite: HTMLElement) => HTMLElement | null;
  /** Modal: the page behind becomes inert while the box is open. */
  modal?: boolean;
}

/**
 * Keeps the keyboard inside `boite` while it is mounted. Also used by non-modal popups (the calendar),
 * which keep the same focus rules without making the page inert.
 */
export function usePiegeFocus(boite: RefObject<HTMLElement>, options: OptionsPiege): void {
  const opts = useRef(options);
  opts.current = options;
  useLayoutEffect(() => {
    const el = boite.current;
    if (!el) return undefined;
    const jeton = Symbol('piege');
    pile.push({ jeton, boite: el });
    const ouvreur = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const liberer = opts.current.modal === false ? () => undefined : rendreInerte(el);
    const cible = opts.current.focusInitial?.(el)
      ?? el.querySelector<HTMLElement>('[data-focus-initial]')
      ?? focalisables(el)[0]
      ?? el;
    cible.focus();

    const touche = (e: KeyboardEvent) => {
      if (auDessus() !== jeton || e.defaultPrevented) return;
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        opts.current.onEchap();
        return;
      }
      if (e.key !== 'Tab') return;
      const liste = focalisables(el);
      if (liste.length === 0) {
        e.preventDefault();
        el.focus();
        return;
      }
      const actif = document.activeElement;
      const premier = liste[0];
      const dernier = liste[liste.length - 1];
      const dedans = actif instanceof Node && el.contains(actif);
      if (!dedans || (e.shiftKey && (actif === premier || actif === el)) || (!e.shiftKey && actif === dernier)) {
        e.preventDefault();
        (e.shiftKey ? dernier : premier).focus();
      }
    };
    document.addEventListener('keydown', touche);
    return () => {
      document.removeEventListener('keydown', touche);
      const i = pile.findIndex((p) => p.jeton === jeton);
      if (i >= 0) pile.splice(i, 1);
      liberer();
      // Back to what opened the box, when it is still there and nothing else took the focus meanwhile.
      const actif = document.activeElement;
      const perdu = !actif || actif === document.body || el.contains(actif) || !actif.isConnected;
      if (perdu && ouvreur?.isConnected) ouvreur.focus();
    };
  }, []);
}

export interface ProprietesDialogue {
  /** The title, shown at the top and used as the dialog's accessible name. */
  titre: ComponentChildren;
  /** The accessible name when it is not the title (a title that counts down, a mode). */
  nomAccessible?: string;
  /** A question that must be answered (confirmations, unsaved changes): role "alertdialog". */
  alerte?: boolean;
  /** Escape: what the shell's back request does for this dialog (close, cancel, keep the form). */
  onFermer(): void;
  /** The sentence under the title, read as the dialog's description. */
  texte?: ComponentChildren;
  /** Buttons on the title line, before and after the title (e.g. "Retour" / "Fermer"). */
  avantTitre?: ComponentChildren;
  apresTitre?: ComponentChildren;
  /** The answer buttons at the bottom. */
  actions?: ComponentChildren;
  /** A tap on the backdrop closes (sheets); other dialogs ignore it. */
  fermerSurVoile?: boolean;
  /** Element to focus on opening (see usePiegeFocus). */
  focusInitial?: (boite: HTMLElement) => HTMLElement | null;
  /** Extra class of the box: "tavrim-dialogue-large", or "tavrim-feuille" for a sheet. */
  classe?: string;
  children?: ComponentChildren;
}

export function Dialogue(props: ProprietesDialogue) {
  const boite = useRef<HTMLDivElement>(null);
  const id = useId();
  const feuille = props.classe?.includes('tavrim-feuille');
  usePiegeFocus(boite, { onEchap: () => props.onFermer(), focusInitial: props.focusInitial });
  return (
    <div
      class="tavrim-voile"
      onClick={props.fermerSurVoile ? (e) => { if (e.target === e.currentTarget) props.onFermer(); } : undefined}
    >
      <div
        ref={boite}
        class={feuille ? props.classe : `tavrim-dialogue${props.classe ? ` ${props.classe}` : ''}`}
        role={props.alerte ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-label={props.nomAccessible}
        aria-labelledby={props.nomAccessible ? undefined : `${id}-titre`}
        aria-describedby={props.texte ? `${id}-texte` : undefined}
        tabIndex={-1}
      >
        <div class={feuille ? 'tavrim-feuille-barre' : 'tavrim-dialogue-tete'}>
          {props.avantTitre}
          <h2 id={`${id}-titre`}>{props.titre}</h2>
          {props.apresTitre}
        </div>
        {props.texte && <p id={`${id}-texte`}>{props.texte}</p>}
        {props.children}
        {props.actions && <div class="tavrim-dialogue-actions">{props.actions}</div>}
      </div>
    </div>
  );
}

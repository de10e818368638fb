import type { RefObject } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { etapesTitre } from './navigation';

const ETAPES = etapesTitre();

export interface EtapeAjustement {
  taille: number;
  espacement: number;
}

/** Tries each step in turn until the element's text fits on its one line; again on every resize. */
export function useAjustementLigne<T extends HTMLElement>(etapes: readonly EtapeAjustement[], texte: string): RefObject<T> {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const ajuster = () => {
      for (const etape of etapes) {
        el.style.fontSize = `${etape.taille}px`;
        el.style.letterSpacing = `${etape.espacement}em`;
        if (el.scrollWidth <= el.clientWidth) break;
      }
    };
    ajuster();
    window.addEventListener('resize', ajuster);
    return () => window.removeEventListener('resize', ajuster);
  }, [texte, etapes]);
  return ref;
}

// The phone header has room for one line: shrink the title step by step until it fits.
export function TitreAjuste({ texte }: { texte: string }) {
  const ref = useAjustementLigne<HTMLHeadingElement>(ETAPES, texte);
  return (
    <h1 ref={ref} class="tavrim-titre-app tavrim-titre-ajuste">
      {texte}
    </h1>
  );
}

import { useLayoutEffect, useRef } from 'preact/hooks';
import { etapesTitre } from './navigation';

const ETAPES = etapesTitre();

// The phone header has room for one line: shrink the title step by step until it fits.
export function TitreAjuste({ texte }: { texte: string }) {
  const ref = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const ajuster = () => {
      for (const etape of ETAPES) {
        el.style.fontSize = `${etape.taille}px`;
        el.style.letterSpacing = `${etape.espacement}em`;
        if (el.scrollWidth <= el.clientWidth) break;
      }
    };
    ajuster();
    window.addEventListener('resize', ajuster);
    return () => window.removeEventListener('resize', ajuster);
  }, [texte]);
  return (
    <h1 ref={ref} class="tavrim-titre-app tavrim-titre-ajuste">
      {texte}
    </h1>
  );
}

// Windowed rendering of a long table body: only the rows near the screen are in the document,
// spacer rows above and below keep the page as tall as the whole list, so the scroll bar, the
// header and the totals row stay those of the whole table.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';

export interface Fenetre {
  debut: number;
  fin: number;
}

/** Rows [debut, fin) that cover the visible part of the body, plus a margin on each side. */
export function calculerFenetre(
  nombre: number,
  hauteurLigne: number,
  hautCorps: number,
  hautVue: number,
  hauteurVue: number,
  marge: number,
): Fenetre {
  const h = Math.max(1, hauteurLigne);
  const premier = Math.floor((hautVue - hautCorps) / h) - marge;
  const dernier = Math.ceil((hautVue + hauteurVue - hautCorps) / h) + marge;
  const debut = Math.min(Math.max(0, premier), nombre);
  return { debut, fin: Math.max(debut, Math.min(nombre, dernier)) };
}

const MARGE = 6;

export function useFenetre(nombre: number, hauteurInitiale: number) {
  const corps = useRef<HTMLTableSectionElement>(null);
  const [hauteurLigne, setHauteurLigne] = useState(hauteurInitiale);
  const [fenetre, setFenetre] = useState<Fenetre>(() =>
    calculerFenetre(nombre, hauteurInitiale, 0, 0, window.innerHeight || 800, MARGE),
  );

  const mesurer = () => {
    const el = corps.current;
    const haut = el ? el.getBoundingClientRect().top + window.scrollY : 0;
    const suivante = calculerFenetre(nombre, hauteurLigne, haut, window.scrollY, window.innerHeight || 800, MARGE);
    setFenetre((avant) => (avant.debut === suivante.debut && avant.fin === suivante.fin ? avant : suivante));
  };
  const mesurerRef = useRef(mesurer);
  mesurerRef.current = mesurer;

  useLayoutEffect(() => mesurer(), [nombre, hauteurLigne]);

  useEffect(() => {
    let image = 0;
    const planifier = () => {
      if (image) return;
      image = requestAnimationFrame(() => {
        image = 0;
        mesurerRef.current();
      });
    };
    window.addEventListener('scroll', planifier, { passive: true });
    window.addEventListener('resize', planifier);
    return () => {
      window.removeEventListener('scroll', planifier);
      window.removeEventListener('resize', planifier);
      if (image) cancelAnimationFrame(image);
    };
  }, []);

  // Rows are one line high; take the real height from a rendered row so the spacers match it.
  useLayoutEffect(() => {
    const ligne = corps.current?.querySelector<HTMLElement>('tr[data-id]');
    const reelle = ligne?.getBoundingClientRect().height ?? 0;
    if (reelle > 0 && Math.abs(reelle - hauteurLigne) > 0.5) setHauteurLigne(reelle);
  });

  return {
    corps,
    debut: fenetre.debut,
    fin: Math.min(fenetre.fin, nombre),
    avant: fenetre.debut * hauteurLigne,
    apres: Math.max(0, nombre - Math.min(fenetre.fin, nombre)) * hauteurLigne,
  };
}

// The A4 viewer loads with its first use, as the PDF writer does: the start-up script stays small
// and the window reaches its first bridge call sooner.
import { useEffect, useState } from 'preact/hooks';
import type { ProprietesVisualiseurA4 } from './VisualiseurA4';
import type { Orientation } from './types';

type Visualiseur = typeof import('./VisualiseurA4').VisualiseurA4;

let chargement: Promise<Visualiseur> | null = null;
function chargerVisualiseur(): Promise<Visualiseur> {
  chargement ??= import('./VisualiseurA4').then((m) => m.VisualiseurA4);
  // A failed load is tried again at the next opening.
  chargement.catch(() => (chargement = null));
  return chargement;
}

/** The file name of a shared or saved preview: module and orientation. */
export const nomFichierPartage = (idModule: string, orientation: Orientation) => `${idModule}-${orientation}.pdf`;

export function VisualiseurA4Differe(props: ProprietesVisualiseurA4) {
  const [Composant, setComposant] = useState<Visualiseur | null>(null);
  useEffect(() => {
    let present = true;
    chargerVisualiseur().then(
      (c) => present && setComposant(() => c),
      () => undefined,
    );
    return () => {
      present = false;
    };
  }, []);
  return Composant ? <Composant {...props} /> : null;
}

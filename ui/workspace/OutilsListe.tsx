// The list tools: CSV import (roles that may write) and export of the displayed list, then the document
// tools. On phones they
// sit in a drawer opened by "Outils"; choosing a tool closes it.
import type { ComponentChildren } from 'preact';
import { useRef } from 'preact/hooks';

export interface ProprietesOutilsListe {
  peutEcrire: boolean;
  /** Records displayed: export is offered only when there are some. */
  nombreAffiche: number;
  telephone: boolean;
  tiroirOuvert: boolean;
  /** An export or an import is running: the buttons wait for it. */
  enCours: boolean;
  onTiroir(ouvert: boolean): void;
  onExporter(): void;
  onImporter(fichier: File): void;
  /** The document tools that follow (orientation, alignment, preview, blank form). */
  children?: ComponentChildren;
}

export function OutilsListe(props: ProprietesOutilsListe) {
  const selecteur = useRef<HTMLInputElement>(null);
  const choisir = (e: Event) => {
    const champ = e.currentTarget as HTMLInputElement;
    const fichier = champ.files?.[0];
    // Emptied at once, so choosing the same file again starts a new import.
    champ.value = '';
    if (fichier) props.onImporter(fichier);
  };
  const outil = (action: () => void) => () => {
    props.onTiroir(false);
    action();
  };
  const outils = (
    <div class="tavrim-outils-liste" id="tavrim-outils-liste" role="group" aria-label="Outils de la liste">
      {props.peutEcrire && (
        <button type="button" class="tavrim-bouton" disabled={props.enCours} onClick={outil(() => selecteur.current?.click())}>
          Importer CSV
        </button>
      )}
      <button
        type="button"
        class="tavrim-bouton"
        disabled={props.enCours || props.nombreAffiche === 0}
        onClick={outil(props.onExporter)}
      >
        CSV
      </button>
      {props.children}
    </div>
  );
  // Outside the drawer: closing it must not take the picker away while the user is choosing.
  const champFichier = props.peutEcrire && (
    <input
      ref={selecteur}
      type="file"
      accept=".csv,text/csv"
      class="tavrim-selecteur-fichier"
      tabIndex={-1}
      aria-hidden="true"
      data-role="import-csv"
      onChange={choisir}
    />
  );
  if (!props.telephone) {
    return (
      <>
        {outils}
        {champFichier}
      </>
    );
  }
  return (
    <div class="tavrim-tiroir-outils">
      {champFichier}
      <button
        type="button"
        class="tavrim-bouton"
        aria-expanded={props.tiroirOuvert}
        aria-controls="tavrim-outils-liste"
        onClick={() => props.onTiroir(!props.tiroirOuvert)}
      >
        {`Outils ${props.tiroirOuvert ? '▴' : '▾'}`}
      </button>
      {props.tiroirOuvert && outils}
    </div>
  );
}

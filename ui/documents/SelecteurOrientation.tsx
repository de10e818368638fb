// Portrait or landscape for one document type, next to the document buttons (compact) or in the
// settings (full, with the recommended orientation).
import { orientationRecommandee } from './preferences';
import { nomOrientation, ORIENTATIONS, type Orientation } from './types';
import './visualiseur.css';

export interface ProprietesSelecteurOrientation {
  valeur: Orientation;
  onChange(o: Orientation): void;
  /** The full form names the type's recommended orientation. */
  type?: string;
  complet?: boolean;
}

export function SelecteurOrientation(props: ProprietesSelecteurOrientation) {
  const choisir = (o: Orientation) => { if (o !== props.valeur) props.onChange(o); };
  // Arrow keys move the choice, as in any radio group.
  const touche = (e: KeyboardEvent) => {
    if (!['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'].includes(e.key)) return;
    e.preventDefault();
    const autre: Orientation = props.valeur === 'portrait' ? 'landscape' : 'portrait';
    choisir(autre);
    const groupe = e.currentTarget as HTMLElement;
    requestAnimationFrame(() => groupe.querySelector<HTMLElement>('[aria-checked="true"]')?.focus());
  };
  return (
    <div
      class="tavrim-selecteur-orientation"
      role="radiogroup"
      aria-label="Orientation du document A4 (impression et PDF)"
      onKeyDown={touche}
    >
      <span class="tavrim-selecteur-legende" aria-hidden="true">Orientation&nbsp;:</span>
      {ORIENTATIONS.map((o) => (
        <button
          key={o}
          type="button"
          role="radio"
          aria-checked={o === props.valeur}
          tabIndex={o === props.valeur ? 0 : -1}
          class={`tavrim-bouton tavrim-bouton-petit${o === props.valeur ? ' tavrim-bouton-primaire' : ''}`}
          onClick={() => choisir(o)}
        >
          {nomOrientation(o)}
        </button>
      ))}
      {props.complet && props.type && (
        <span class="tavrim-selecteur-conseil">{`(Recommandé\u00a0: ${nomOrientation(orientationRecommandee(props.type))})`}</span>
      )}
    </div>
  );
}

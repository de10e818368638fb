// Whole-number input for quantities and amounts: thousands spaces when not being edited.
import { useState } from 'preact/hooks';
import { afficherNombre, lireNombre } from './nombre';

export interface ProprietesChampNombre {
  id: string;
  valeur: unknown;
  placeholder?: string;
  invalide?: boolean;
  compact?: boolean;
  titre?: string;
  onChange(valeur: number | ''): void;
}

export function ChampNombre(props: ProprietesChampNombre) {
  const [focalise, setFocalise] = useState(false);
  // A lone "-" is no number yet (nothing is stored) but stays in the box, so that a negative
  // amount can be typed and then refused by the form with its message.
  const [signeSeul, setSigneSeul] = useState(false);
  return (
    <input
      id={props.id}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      placeholder={props.placeholder}
      title={props.titre}
      aria-invalid={props.invalide ? 'true' : undefined}
      aria-describedby={props.invalide ? `${props.id}-erreur` : undefined}
      class={`tavrim-saisie${props.compact ? ' tavrim-compact' : ''}`}
      value={signeSeul ? '-' : afficherNombre(props.valeur, focalise)}
      onFocus={() => setFocalise(true)}
      onBlur={() => {
        setFocalise(false);
        setSigneSeul(false);
      }}
      onInput={(e) => {
        const texte = e.currentTarget.value;
        const lu = lireNombre(texte, false);
        const seul = texte.replace(/\s/g, '') === '-';
        setSigneSeul(seul);
        // What is stored is what shows: a dropped character must vanish even when the value is unchanged.
        e.currentTarget.value = seul ? '-' : afficherNombre(lu, true);
        props.onChange(lu);
      }}
    />
  );
}

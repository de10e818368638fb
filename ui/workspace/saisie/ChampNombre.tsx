// Whole-number input for quantities and amounts: thousands spaces when not being edited.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { afficherNombre, lireSaisieNombre, positionSansEspaces } from './nombre';

export interface ProprietesChampNombre {
  id: string;
  valeur: unknown;
  placeholder?: string;
  invalide?: boolean;
  compact?: boolean;
  titre?: string;
  /** A number, nothing, or the text as typed when it is no number this field takes (the form refuses it). */
  onChange(valeur: number | '' | string): void;
}

export function ChampNombre(props: ProprietesChampNombre) {
  const entree = useRef<HTMLInputElement>(null);
  const [focalise, setFocalise] = useState(false);
  // A lone "-" is no number yet (nothing is stored) but stays in the box, so that a negative
  // amount can be typed and then refused by the form with its message.
  const [signeSeul, setSigneSeul] = useState(false);
  // Why the text typed is refused ("1,5" in a whole-number field), shown at once under the box.
  const [refus, setRefus] = useState('');
  // Where the caret goes once the box shows the bare number: everything selected (reached by
  // keyboard, so typing replaces) or the clicked place, counted without the thousands spaces.
  const apresBascule = useRef<'tout' | [number, number] | null>(null);
  // A press of the mouse or finger is under way: the switch waits for its release, which is when the
  // browser has put the caret where the user pointed.
  const pression = useRef(false);

  useLayoutEffect(() => {
    const el = entree.current;
    const cible = apresBascule.current;
    apresBascule.current = null;
    if (!focalise || !el || !cible || document.activeElement !== el) return;
    if (cible === 'tout') el.select();
    else el.setSelectionRange(cible[0], cible[1]);
  }, [focalise]);

  const basculerApresPression = () => {
    const el = entree.current;
    if (!pression.current || !el) return;
    pression.current = false;
    if (document.activeElement !== el) return;
    const texte = el.value;
    const debut = positionSansEspaces(texte, el.selectionStart ?? texte.length);
    const fin = positionSansEspaces(texte, el.selectionEnd ?? texte.length);
    apresBascule.current = [debut, fin];
    setFocalise(true);
  };

  const idRefus = `${props.id}-saisie`;
  const decrit = props.invalide ? `${props.id}-erreur` : refus ? idRefus : undefined;
  return (
    <>
    <input
      ref={entree}
      id={props.id}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      placeholder={props.placeholder}
      title={props.titre}
      aria-invalid={props.invalide || refus ? 'true' : undefined}
      aria-describedby={decrit}
      class={`tavrim-saisie${props.compact ? ' tavrim-compact' : ''}`}
      value={signeSeul ? '-' : afficherNombre(props.valeur, focalise)}
      onMouseDown={(e) => {
        if (document.activeElement === e.currentTarget) return;
        pression.current = true;
        document.addEventListener('mouseup', () => setTimeout(basculerApresPression, 0), { once: true });
      }}
      onFocus={() => {
        if (pression.current) return;
        apresBascule.current = 'tout';
        setFocalise(true);
      }}
      onBlur={() => {
        pression.current = false;
        setFocalise(false);
        setSigneSeul(false);
      }}
      onInput={(e) => {
        const texte = e.currentTarget.value;
        const lu = lireSaisieNombre(texte, false);
        const seul = texte.replace(/\s/g, '') === '-';
        pression.current = false;
        setFocalise(true);
        setSigneSeul(seul);
        if ('erreur' in lu) {
          // Kept as typed: the user sees the mistake and corrects it; nothing is guessed.
          setRefus(lu.erreur);
          props.onChange(texte);
          return;
        }
        setRefus('');
        // What is stored is what shows: a dropped character must vanish even when the value is unchanged.
        e.currentTarget.value = seul ? '-' : afficherNombre(lu.valeur, true);
        props.onChange(lu.valeur);
      }}
    />
    {refus && !props.invalide && <p class="tavrim-erreur-champ" id={idRefus} role="alert">{refus}</p>}
    </>
  );
}

// The remembered orientation of each document type, read again each time the settings open.
import { useState } from 'preact/hooks';
import { SelecteurOrientation } from '../../documents/SelecteurOrientation';
import { definirOrientation, lireOrientations, reinitialiserOrientations, type CleOrientation } from '../../documents/preferences';
import { nomOrientation, type Orientation } from '../../documents/types';

const LIGNES: { type: CleOrientation; libelle: string; message: string }[] = [
  { type: 'fiche', libelle: 'Fiches individuelles', message: 'Orientation des fiches individuelles enregistrée\u00a0: ' },
  { type: 'liste', libelle: 'États récapitulatifs & tableaux', message: 'Orientation des états récapitulatifs enregistrée\u00a0: ' },
  { type: 'vierge', libelle: 'Fiches vierges terrain (PDF)', message: 'Orientation des fiches vierges enregistrée\u00a0: ' },
];

export const MESSAGE_ORIENTATIONS_RETABLIES =
  'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).';

export function CarteOrientation(props: { onMessage(texte: string): void }) {
  const [orientations, setOrientations] = useState(lireOrientations);
  const changer = (type: CleOrientation, message: string, o: Orientation) => {
    setOrientations(definirOrientation(type, o));
    props.onMessage(`${message}${nomOrientation(o)}.`);
  };
  return (
    <section class="tavrim-carte" id="parametres-orientation">
      <h3 class="tavrim-carte-titre">Orientation par défaut des impressions et exports PDF</h3>
      <p class="tavrim-attenue">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous pouvez aussi la modifier à tout moment juste avant d'imprimer ou d'exporter.
      </p>
      {LIGNES.map((l) => (
        <div key={l.type} class="tavrim-ligne-orientation">
          <span class="tavrim-libelle">{l.libelle}</span>
          <SelecteurOrientation valeur={orientations[l.type]} type={l.type} complet onChange={(o) => changer(l.type, l.message, o)} />
        </div>
      ))}
      <div class="tavrim-actions tavrim-actions-gauche">
        <button
          type="button"
          class="tavrim-bouton"
          onClick={() => {
            setOrientations(reinitialiserOrientations());
            props.onMessage(MESSAGE_ORIENTATIONS_RETABLIES);
          }}
        >
          Rétablir les recommandations (Portrait / Paysage)
        </button>
      </div>
    </section>
  );
}

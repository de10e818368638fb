// Rows of fields, each field taking its share of the row.
import type { ComponentChildren } from 'preact';
import type { DefinitionChamp } from '../../core/catalogue';
import type { LigneDisposition } from './disposition';

export function GrilleChamps(props: { lignes: LigneDisposition[]; rendre(champ: DefinitionChamp): ComponentChildren }) {
  return (
    <div class="tavrim-grille-champs">
      {props.lignes.map((ligne) => (
        <div class="tavrim-ligne-champs" key={ligne.map((c) => c.champ.cle).join('+')}>
          {ligne.map(({ champ, largeur }) => (
            <div class="tavrim-case-champ" key={champ.cle} style={{ flex: `${largeur} 1 0`, minWidth: 0 }} data-largeur={largeur}>
              {props.rendre(champ)}
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}

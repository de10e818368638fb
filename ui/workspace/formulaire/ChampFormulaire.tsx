// One field of the record form (and of the quick creation): label, input by type, hint and error.
import type { DefinitionChamp } from '../../core/catalogue';
import { formaterMontant } from '../../lib/montant';
import { ChampDate } from '../saisie/ChampDate';
import { ChampNombre } from '../saisie/ChampNombre';
import { profilLargeur } from './disposition';
import {
  aideChamp, estTelephone, infobulleLibelle, libelleChamp, libelleFormulaire, placeholderChamp,
} from './presentation';

export interface ProprietesChamp {
  id: string;
  champ: DefinitionChamp;
  valeur: unknown;
  erreur?: string;
  devise: string;
  /** Hints under the field (not on phones, not in the quick creation). */
  avecAide: boolean;
  /** List boxes start with "Sélectionner..." (not in the quick creation). */
  avecVide: boolean;
  /** Display keys offered for a reference field. */
  suggestions?: string[];
  /** The "+" of a reference field: tooltip text, and what it does. */
  creation?: { titre: string; onCreer(): void };
  onChange(cle: string, valeur: unknown): void;
}

function texte(v: unknown): string {
  return v === undefined || v === null ? '' : String(v);
}

export function ChampFormulaire(props: ProprietesChamp) {
  const { id, champ, valeur, erreur, devise } = props;
  const libelle = libelleFormulaire(champ, devise);
  const aide = aideChamp(champ);
  const classeInput = `tavrim-saisie${profilLargeur(champ) === 'compact' ? ' tavrim-compact' : ''}`;
  const aria = {
    'aria-invalid': erreur ? ('true' as const) : undefined,
    'aria-describedby': erreur ? `${id}-erreur` : undefined,
  };
  const changer = (v: unknown) => props.onChange(champ.cle, v);

  let saisie;
  switch (champ.type) {
    case 'select':
    case 'statut':
      saisie = (
        <select id={id} class={classeInput} value={texte(valeur)} onChange={(e) => changer(e.currentTarget.value)} {...aria}>
          {props.avecVide && <option value="">Sélectionner...</option>}
          {(champ.options ?? []).map((o) => <option key={o} value={o}>{o}</option>)}
        </select>
      );
      break;
    case 'textarea':
      saisie = (
        <textarea id={id} class={`${classeInput} tavrim-zone-texte`} rows={3} placeholder={placeholderChamp(champ)}
          value={texte(valeur)} onInput={(e) => changer(e.currentTarget.value)} {...aria} />
      );
      break;
    case 'calcule':
      saisie = (
        <input id={id} type="text" class={`${classeInput} tavrim-saisie-calculee`} readOnly tabIndex={-1}
          value={formaterMontant(valeur, devise)} aria-readonly="true" />
      );
      break;
    case 'entier':
    case 'montant':
      saisie = (
        <ChampNombre id={id} valeur={valeur} placeholder={placeholderChamp(champ)} invalide={!!erreur}
          compact={profilLargeur(champ) === 'compact'} onChange={changer} />
      );
      break;
    case 'date':
      saisie = (
        <ChampDate id={id} libelle={libelle} obligatoire={champ.obligatoire} valeur={texte(valeur)} erreurExterne={erreur}
          onChange={changer} />
      );
      break;
    case 'reference':
      saisie = (
        <div class="tavrim-reference">
          <input id={id} type="text" class={classeInput} autoComplete="off" placeholder={placeholderChamp(champ)}
            list={props.suggestions ? `${id}-suggestions` : undefined} value={texte(valeur)}
            onInput={(e) => changer(e.currentTarget.value)} {...aria} />
          {props.suggestions && (
            <datalist id={`${id}-suggestions`}>
              {props.suggestions.map((s) => <option key={s} value={s} />)}
            </datalist>
          )}
          {props.creation && (
            <button type="button" class="tavrim-bouton tavrim-bouton-plus" title={props.creation.titre} aria-label={props.creation.titre}
              onClick={props.creation.onCreer}>+</button>
          )}
        </div>
      );
      break;
    default: {
      const tel = estTelephone(champ);
      saisie = (
        <input id={id} type={tel ? 'tel' : 'text'} inputMode={tel ? 'tel' : undefined} class={classeInput}
          autoComplete={tel ? 'tel' : 'off'} placeholder={placeholderChamp(champ)} value={texte(valeur)}
          onInput={(e) => changer(e.currentTarget.value)} {...aria} />
      );
    }
  }

  return (
    <div class={`tavrim-champ${erreur ? ' tavrim-champ-invalide' : ''}`} data-cle={champ.cle}>
      <div class="tavrim-libelle-ligne">
        <label class="tavrim-libelle" for={id} title={infobulleLibelle(champ)}>
          {libelleChamp(champ, devise)}
          {champ.obligatoire && <span class="tavrim-obligatoire"> *</span>}
        </label>
        <span class="tavrim-aide-marque" title={aide} aria-hidden="true">?</span>
      </div>
      {saisie}
      {props.avecAide && <p class="tavrim-aide-champ">{aide}</p>}
      {/* the date input shows its own error, the form's included */}
      {erreur && champ.type !== 'date' && <p class="tavrim-erreur-champ" id={`${id}-erreur`} role="alert">{erreur}</p>}
    </div>
  );
}

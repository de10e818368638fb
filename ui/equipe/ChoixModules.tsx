// The Team screen's per-module access of one collaborator: a box of one tick per module, saved by the
// core (regler_modules_collaborateur), which refuses an empty choice and the owner's account.
import { useState } from 'preact/hooks';
import { CATALOGUE } from '../core/catalogue';
import { Dialogue } from '../lib/Dialogue';
import { MESSAGE_AUCUN_MODULE, modulesAutorises, tousLesModules, type CompteModules } from '../security/modules';

/** What the accounts table shows of an account's modules: "Tous", or their short names. */
export function resumeModules(compte: CompteModules): string {
  if (tousLesModules(compte)) return 'Tous';
  const ids = modulesAutorises(compte);
  if (!ids.length) return 'Aucun';
  return CATALOGUE.filter((m) => ids.includes(m.id)).map((m) => m.nomCourt).join(', ');
}

export interface ProprietesChoixModules {
  identifiant: string;
  compte: CompteModules;
  occupe: boolean;
  /** Saves the chosen module ids; true once the core accepted them. */
  onEnregistrer(modules: string[]): Promise<boolean>;
  onFermer(): void;
}

export function ChoixModules(p: ProprietesChoixModules) {
  const [coches, setCoches] = useState<string[]>(() => modulesAutorises(p.compte));
  const [erreur, setErreur] = useState('');
  const basculer = (id: string) =>
    setCoches((c) => (c.includes(id) ? c.filter((x) => x !== id) : CATALOGUE.map((m) => m.id).filter((x) => x === id || c.includes(x))));
  const enregistrer = async (e: Event) => {
    e.preventDefault();
    if (!coches.length) return setErreur(MESSAGE_AUCUN_MODULE);
    setErreur('');
    if (await p.onEnregistrer(coches)) p.onFermer();
  };
  return (
    <Dialogue
      titre={`Modules de ${p.identifiant}`}
      texte="Ce collaborateur ne voit et ne modifie que les modules cochés, sur ce PC comme sur son téléphone."
      onFermer={p.onFermer}
    >
      <form class="tavrim-choix-modules" onSubmit={enregistrer}>
        <fieldset>
          <legend class="tavrim-visuellement-cache">Modules autorisés</legend>
          {CATALOGUE.map((m) => (
            <label key={m.id} class="tavrim-case">
              <input type="checkbox" checked={coches.includes(m.id)} onChange={() => basculer(m.id)} />
              <span>{m.nom}</span>
            </label>
          ))}
        </fieldset>
        {erreur && (
          <p class="tavrim-erreur-champ" role="alert">
            {erreur}
          </p>
        )}
        <div class="tavrim-actions">
          <button type="button" class="tavrim-bouton" onClick={p.onFermer}>
            Annuler
          </button>
          <button type="submit" class="tavrim-bouton tavrim-bouton-primaire" disabled={p.occupe}>
            Enregistrer les modules
          </button>
        </div>
      </form>
    </Dialogue>
  );
}

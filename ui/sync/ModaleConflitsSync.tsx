// One pending conflict at a time, field by field, until the owner keeps one side or postpones. Nothing
// is settled silently.
import { useState } from 'preact/hooks';
import { useRetour } from '../lib/retour';
import { Dialogue } from '../lib/Dialogue';
import { Icone } from '../lib/icones';
import {
  libelleSource,
  lignesComparaison,
  nomModuleDeTable,
  titreConflits,
  versionDe,
  type EntreeConflit,
} from './conflits';

export interface ProprietesModaleConflits {
  entrees: EntreeConflit[];
  /** Applies the choice for the first entry; the entry leaves the list only when this succeeds. */
  onResoudre(entree: EntreeConflit, choix: 'local' | 'distant'): Promise<void>;
  onReporter(): void;
  /** The household's currency, for amounts written as everywhere else. */
  devise?: string;
}

export function ModaleConflitsSync(p: ProprietesModaleConflits) {
  const [occupe, setOccupe] = useState(false);
  const entree = p.entrees[0];

  // The shell's back request postpones, as "Reporter" does.
  useRetour('ecran', () => {
    p.onReporter();
    return true;
  });

  if (!entree) return null;
  const resoudre = async (choix: 'local' | 'distant') => {
    setOccupe(true);
    try {
      await p.onResoudre(entree, choix);
    } finally {
      setOccupe(false);
    }
  };
  const lignes = lignesComparaison(entree, p.devise ?? 'FCFA');
  const differentes = lignes.filter((l) => l.differe);
  return (
    <Dialogue
      nomAccessible="Résolution de conflit de synchronisation"
      titre={titreConflits(p.entrees.length)}
      classe="tavrim-dialogue-large tavrim-dialogue-conflits"
      onFermer={() => { if (!occupe) p.onReporter(); }}
      apresTitre={
        <button type="button" class="tavrim-bouton" disabled={occupe} onClick={p.onReporter}>
          <Icone nom="fermer" taille={16} /> Reporter
        </button>
      }
      actions={<>
        <button type="button" class="tavrim-bouton" disabled={occupe} onClick={() => resoudre('distant')}>
          Prendre la version distante
        </button>
        <button type="button" class="tavrim-bouton tavrim-bouton-primaire" disabled={occupe} onClick={() => resoudre('local')}>
          Garder ma version locale
        </button>
      </>}
    >
      <p class="tavrim-conflit-ligne">
        Module&nbsp;: {nomModuleDeTable(entree.table)} · Fiche {entree.id.slice(0, 12)}{' '}
        <span class="tavrim-badge tavrim-badge-orange">{libelleSource(entree.source)}</span>
      </p>
      <p>
        Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la
        version à conserver&nbsp;: aucune donnée n'est écrasée silencieusement.
      </p>
      {/* A phone reads one block per differing field, the two values one above the other. */}
      <div class="tavrim-conflit-blocs">
        {differentes.map((l) => (
          <section key={l.cle} class="tavrim-conflit-bloc" aria-label={l.champ}>
            <h3>{l.champ}</h3>
            <dl>
              <div><dt>Ma version</dt><dd>{l.local || '—'}</dd></div>
              <div><dt>Version reçue</dt><dd>{l.distant || '—'}</dd></div>
            </dl>
          </section>
        ))}
      </div>
      <div class="tavrim-tableau-cadre tavrim-conflit-tableau" tabIndex={0} role="region" aria-label="Comparaison des deux versions">
        <table class="tavrim-tableau tavrim-tableau-conflit">
          <thead>
            <tr>
              <th>Champ</th>
              <th>Ma version locale (v{versionDe(entree.local)})</th>
              <th>Version distante / Maître (v{versionDe(entree.distant)})</th>
            </tr>
          </thead>
          <tbody>
            {lignes.map((l) => (
              <tr key={l.cle} class={l.differe ? 'tavrim-conflit-differe' : undefined}>
                <td>{l.champ}</td>
                <td>{l.local}</td>
                <td>{l.distant}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Dialogue>
  );
}

// The Help screen: a general tab and one tab per module, generated from the catalogue. It opens on
// the general tab each time it is shown (the shell mounts it afresh).
import { useRef, useState } from 'preact/hooks';
import type { DefinitionModule } from '../core/catalogue';
import { Icone } from '../lib/icones';
import { IDENTITE_APPLICATION, IDENTITE_EDITEUR } from '../lib/identite';
import { attributsOnglet, ongletVoisin } from '../lib/onglets';
import {
  CARTES_GENERALES, LIBELLE_DEMARRAGE, ONGLET_DEMARRAGE, carteModule, libelleOnglet,
} from './aide';
import { Segments } from './Segments';
import './aide.css';

export interface ProprietesAide {
  modules: readonly DefinitionModule[];
  onOuvrirModule(id: string): void;
  onOuvrirFormation(): void;
}

const idOnglet = (cle: string) => `tavrim-aide-onglet-${cle}`;
const ID_PANNEAU = 'tavrim-aide-panneau';

export function EcranAide({ modules, onOuvrirModule, onOuvrirFormation }: ProprietesAide) {
  const [onglet, setOnglet] = useState(ONGLET_DEMARRAGE);
  const liste = useRef<HTMLDivElement>(null);
  const cles = [ONGLET_DEMARRAGE, ...modules.map((m) => m.id)];
  const module = modules.find((m) => m.id === onglet);

  const clavier = (e: KeyboardEvent) => {
    const suivant = ongletVoisin(cles, onglet, e.key);
    if (!suivant) return;
    e.preventDefault();
    setOnglet(suivant);
    liste.current?.querySelector<HTMLElement>(`#${idOnglet(suivant)}`)?.focus();
  };

  const bouton = (cle: string, libelle: string, icone?: string) => {
    const choisi = cle === onglet;
    return (
      <button
        {...attributsOnglet(idOnglet(cle), choisi, ID_PANNEAU)}
        class={`tavrim-bouton${choisi ? ' tavrim-bouton-primaire' : ''}`}
        onClick={() => setOnglet(cle)}
      >
        {icone && <Icone nom={icone} taille={16} />} {libelle}
      </button>
    );
  };

  return (
    <section class="tavrim-carte tavrim-aide">
      <div class="tavrim-aide-entete">
        <div>
          <h3 class="tavrim-carte-titre">Aide interactive hors ligne — {IDENTITE_APPLICATION.nom}</h3>
          <p class="tavrim-aide-sous-titre">
            Guide pas-à-pas disponible sans Internet · Assistance WhatsApp&nbsp;: <strong>{IDENTITE_EDITEUR.numeroSupport}</strong>
          </p>
        </div>
        <button type="button" class="tavrim-bouton tavrim-bouton-primaire" onClick={onOuvrirFormation}>
          <Icone nom="formation" taille={16} /> Ouvrir la Formation
        </button>
      </div>

      <div class="tavrim-aide-onglets" role="tablist" aria-label="Rubriques de l'aide" ref={liste} onKeyDown={clavier}>
        {bouton(ONGLET_DEMARRAGE, LIBELLE_DEMARRAGE)}
        {modules.map((m) => bouton(m.id, libelleOnglet(m), m.icone))}
      </div>

      <div id={ID_PANNEAU} role="tabpanel" aria-labelledby={idOnglet(onglet)} tabIndex={0} class="tavrim-aide-panneau">
        {module ? (
          <CarteModuleAide module={module} onOuvrir={() => onOuvrirModule(module.id)} />
        ) : (
          CARTES_GENERALES.map((c, i) => (
            <article class="tavrim-aide-carte" key={c.titre}>
              <h4>
                {i + 1}. {c.titre}
              </h4>
              <p>
                <Segments segments={c.texte} />
              </p>
            </article>
          ))
        )}
      </div>
    </section>
  );
}

function CarteModuleAide({ module, onOuvrir }: { module: DefinitionModule; onOuvrir(): void }) {
  const carte = carteModule(module);
  return (
    <article class="tavrim-aide-carte">
      <h4>{carte.titre}</h4>
      <p>
        <Segments segments={carte.objet} />
      </p>
      <ol class="tavrim-aide-etapes">
        {carte.etapes.map((etape, i) => (
          <li key={i}>
            <Segments segments={etape} />
          </li>
        ))}
      </ol>
      <button type="button" class="tavrim-bouton tavrim-bouton-primaire" onClick={onOuvrir}>
        <Icone nom={module.icone} taille={16} /> {carte.boutonOuvrir}
      </button>
    </article>
  );
}

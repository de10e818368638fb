// The dashboard's first card, "Aujourd'hui": what to buy, cook, clean and pay today. Each line opens its
// record; "À acheter" and "À faire" open their module's list on exactly their records; the shopping
// list opens from here. The card reads the day from the data source (the core on the principal, the
// phone's own tables on a Secondary device).
import { useEffect, useState } from 'preact/hooks';
import { trouverModuleParTable } from '../core/catalogue';
import type { Resultat } from '../data/source';
import { formaterEntier, formaterMontant, type ProfilStructure } from '../lib/montant';
import type { OuvertureModule } from '../workspace/contexte';
import { filtreParIds } from '../workspace/liste';
import type { Aujourdhui, GroupeJour, LigneJour } from './aujourdhui';
import { DialogueCourses } from './DialogueCourses';
import { TITRE_COURSES } from './courses';
import './jour.css';

export interface ProprietesCarteAujourdhui {
  lire(): Promise<Resultat<Aujourdhui>>;
  /** Changes whenever the data may have changed (the record counts are read again): the day is read again. */
  version: unknown;
  structure: ProfilStructure;
  onOuvrirModule(id: string, ouverture?: OuvertureModule): void;
}

/** The groups whose whole list opens filtered to their records. */
const LISTES_FILTREES: Partial<Record<GroupeJour['cle'], string>> = { acheter: 'À acheter', faire: 'À faire' };

function detail(g: string, l: LigneJour, date: string, devise: string): string {
  switch (g) {
    case 'acheter':
      return `Stock\u00a0: ${formaterEntier(l.quantite)}${l.unite ? ` ${l.unite}` : ''} · seuil ${formaterEntier(l.seuil)}`;
    case 'consommer':
      return `Date limite\u00a0: ${l.date}${l.urgent ? ' · dépassée' : ''}`;
    case 'cuisiner':
      return `${l.moment || 'Repas'} · ${l.date === date ? "aujourd'hui" : `demain (${l.date})`}`;
    case 'faire':
      return [l.zone, l.responsable, `prévue le ${l.date}`].filter(Boolean).join(' · ');
    default:
      return [l.detail, formaterMontant(l.montant, devise), `${l.table === 'personnel_maison' ? 'paie' : 'échéance'} ${l.date}`]
        .filter(Boolean)
        .join(' · ');
  }
}

function marque(g: string, l: LigneJour): string {
  if (!l.urgent) return '';
  if (g === 'acheter') return 'Épuisé';
  if (g === 'consommer') return 'Périmé';
  if (g === 'cuisiner') return '';
  return 'En retard';
}

export function CarteAujourdhui(p: ProprietesCarteAujourdhui) {
  const [jour, setJour] = useState<Resultat<Aujourdhui> | null>(null);
  const [courses, setCourses] = useState(false);

  useEffect(() => {
    let present = true;
    void p.lire().then((r) => present && setJour(r));
    return () => {
      present = false;
    };
  }, [p.version]);

  const ouvrirLigne = (l: LigneJour) => {
    const module = trouverModuleParTable(l.table);
    if (module) p.onOuvrirModule(module.id, { ficheId: l.id });
  };
  const ouvrirListe = (g: GroupeJour) => {
    const module = trouverModuleParTable(g.lignes[0]?.table ?? '');
    const libelle = LISTES_FILTREES[g.cle];
    if (module && libelle) p.onOuvrirModule(module.id, { filtre: filtreParIds(`${libelle} (Aujourd'hui)`, g.lignes.map((l) => l.id)) });
  };

  const lignes = (cle: string, liste: LigneJour[], date: string) => (
    <ul class="tavrim-jour-lignes">
      {liste.map((l) => {
        const m = marque(cle, l);
        return (
          <li key={`${l.table}-${l.id}`}>
            <button type="button" class={`tavrim-jour-ligne${l.urgent && m ? ' tavrim-jour-urgent' : ''}`} onClick={() => ouvrirLigne(l)}>
              <span class="tavrim-jour-titre">
                {l.exemple && <span class="tavrim-badge tavrim-badge-gris">EXEMPLE</span>} {l.titre || '—'}
              </span>
              <span class="tavrim-jour-detail">
                {detail(cle, l, date, p.structure.devise)}
                {m && <span class="tavrim-jour-marque"> · {m}</span>}
              </span>
            </button>
          </li>
        );
      })}
    </ul>
  );

  if (jour === null) {
    return (
      <section class="tavrim-carte tavrim-aujourdhui" aria-label="Aujourd'hui">
        <h3>Aujourd'hui</h3>
        <p class="tavrim-attenue">Chargement des données locales...</p>
      </section>
    );
  }
  if (!jour.ok) {
    return (
      <section class="tavrim-carte tavrim-aujourdhui" aria-label="Aujourd'hui">
        <h3>Aujourd'hui</h3>
        <p role="alert">{jour.message}</p>
      </section>
    );
  }
  const j = jour.valeur;
  return (
    <section class="tavrim-carte tavrim-aujourdhui" aria-labelledby="tavrim-aujourdhui-titre" data-testid="carte-aujourdhui">
      <div class="tavrim-jour-entete">
        <h3 id="tavrim-aujourdhui-titre">
          Aujourd'hui <span class="tavrim-attenue">{j.date}</span>
        </h3>
        {j.courses && (
          <button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={() => setCourses(true)}>
            {TITRE_COURSES}
          </button>
        )}
      </div>
      <div class="tavrim-jour-groupes">
        {j.groupes.map((g) => (
          <div key={g.cle} class="tavrim-jour-groupe" data-groupe={g.cle}>
            <h4>
              {LISTES_FILTREES[g.cle] && g.lignes.length > 0 ? (
                <button
                  type="button"
                  class="tavrim-jour-groupe-titre"
                  title={`Ouvrir la liste de ces ${g.lignes.length} enregistrements`}
                  onClick={() => ouvrirListe(g)}
                >
                  {g.titre} ({g.lignes.length})
                </button>
              ) : (
                <span>
                  {g.titre}
                  {g.lignes.length > 0 ? ` (${g.lignes.length})` : ''}
                </span>
              )}
            </h4>
            {g.lignes.length === 0 ? <p class="tavrim-attenue">{g.vide}</p> : lignes(g.cle, g.lignes, j.date)}
            {g.apart && g.apart.lignes.length > 0 && (
              <>
                <h5>
                  {g.apart.titre} ({g.apart.lignes.length})
                </h5>
                {lignes(g.apart.cle, g.apart.lignes, j.date)}
              </>
            )}
            {g.totaux && g.lignes.length > 0 && (
              <p class="tavrim-jour-totaux">
                Personnel&nbsp;: {formaterMontant(g.totaux.personnel, p.structure.devise)} · Factures&nbsp;:{' '}
                {formaterMontant(g.totaux.factures, p.structure.devise)} · <strong>Total&nbsp;: {formaterMontant(g.totaux.total, p.structure.devise)}</strong>
              </p>
            )}
          </div>
        ))}
      </div>
      {courses && j.courses && (
        <DialogueCourses courses={j.courses} date={j.date} structure={p.structure} onFermer={() => setCourses(false)} />
      )}
    </section>
  );
}

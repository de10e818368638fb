// On a staff record: the pay month by month, "Enregistrer un paiement" and each month's
// "Reçu de salaire".
import { useMemo, useState } from 'preact/hooks';
import type { DefinitionModule, Enregistrement } from '../../core/catalogue';
import { CATALOGUE } from '../../core/catalogue';
import type { SourceDonnees } from '../../data/source';
import { Dialogue } from '../../lib/Dialogue';
import { texteErreur } from '../../lib/fichiers';
import { formaterMontant, type ProfilStructure } from '../../lib/montant';
import { PREFIXE_ERREUR_EXPORT } from '../../documents/types';
import { dateDuJour } from '../../documents/requete';
import { masquerDate, verifierDate } from '../saisie/date';
import { libelleMois, moisCourant, moisDeDate } from '../mois';
import { historiquePaie, type MoisPaie } from './historique';
import '../argent.css';

const MODES_PAR_DEFAUT = ['Espèces'];

/** The payment modes of the budget, so that a payment and its spending speak the same words. */
export function modesPaiement(): string[] {
  const budget = CATALOGUE.find((m) => m.table === 'budget_foyer');
  return budget?.champs.find((c) => c.cle === 'mode_paiement')?.options ?? MODES_PAR_DEFAUT;
}

function nouvelleOperation(): string {
  return typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function'
    ? crypto.randomUUID()
    : `op-${Date.now()}-${Math.random().toString(16).slice(2)}`;
}

/** "30 000", "30000,50" → a number; anything else → NaN. */
export function lireMontant(texte: string): number {
  const t = texte.replace(/[\s\u00a0\u202f]/g, '').replace(',', '.');
  return /^\d+(\.\d{1,2})?$/.test(t) ? Number(t) : Number.NaN;
}

interface ProprietesDialoguePaiement {
  enr: Enregistrement;
  source: SourceDonnees;
  formation: boolean;
  devise: string;
  montantPropose: number;
  onFermer(): void;
  onEnregistre(texte: string): void;
}

function DialoguePaiement(props: ProprietesDialoguePaiement) {
  const [operation] = useState(nouvelleOperation);
  const [montant, setMontant] = useState(props.montantPropose > 0 ? String(props.montantPropose) : '');
  const [date, setDate] = useState(() => dateDuJour());
  const [mode, setMode] = useState(modesPaiement()[0]);
  const [avance, setAvance] = useState(false);
  const [budget, setBudget] = useState(true);
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);

  const valider = async (e: Event) => {
    e.preventDefault();
    if (enCours || !props.source.payer) return;
    const m = lireMontant(montant);
    if (!Number.isFinite(m) || m <= 0) {
      setErreur('Le montant du paiement doit être un nombre supérieur à 0.');
      return;
    }
    const d = verifierDate(date);
    if (!d.valide) {
      setErreur(d.erreur);
      return;
    }
    setErreur('');
    setEnCours(true);
    const r = await props.source.payer({
      personnel_id: String(props.enr.id), montant: m, date: date.trim(), mode, avance, ajouter_budget: budget,
      op_uuid: operation, formation: props.formation,
    });
    setEnCours(false);
    if (!r.ok) {
      setErreur(r.message || "Le paiement n'a pas été enregistré.");
      return;
    }
    props.onEnregistre(
      `${avance ? 'Avance enregistrée' : 'Paiement enregistré'}\u00a0: ${formaterMontant(m, props.devise)} le ${date.trim()}` +
        `${budget ? ' (ajouté au budget).' : '.'}`,
    );
  };

  return (
    <Dialogue titre="Enregistrer un paiement" onFermer={props.onFermer} texte={String(props.enr.nom_complet ?? '')}>
      <form class="tavrim-paiement-champs" onSubmit={(e) => void valider(e)} noValidate>
        <label>
          {`Montant (${props.devise})`}
          <input class="tavrim-saisie" inputMode="decimal" value={montant} required
            onInput={(e) => setMontant((e.currentTarget as HTMLInputElement).value)} />
        </label>
        <label>
          Date du paiement
          <input class="tavrim-saisie" inputMode="numeric" placeholder="JJ/MM/AAAA" value={date} required maxLength={10}
            onInput={(e) => setDate(masquerDate((e.currentTarget as HTMLInputElement).value))} />
        </label>
        <label>
          Mode de paiement
          <select class="tavrim-saisie" value={mode} onChange={(e) => setMode((e.currentTarget as HTMLSelectElement).value)}>
            {modesPaiement().map((m) => <option key={m} value={m}>{m}</option>)}
          </select>
        </label>
        <label class="tavrim-case">
          <input type="checkbox" checked={avance} onChange={(e) => setAvance((e.currentTarget as HTMLInputElement).checked)} />
          Avance sur salaire (déduite du mois suivant)
        </label>
        <label class="tavrim-case">
          <input type="checkbox" checked={budget} onChange={(e) => setBudget((e.currentTarget as HTMLInputElement).checked)} />
          Ajouter au budget
        </label>
        {erreur && <p class="tavrim-erreur-champ" role="alert">{erreur}</p>}
        <div class="tavrim-dialogue-actions">
          <button type="button" class="tavrim-bouton" onClick={props.onFermer}>Annuler</button>
          <button type="submit" class="tavrim-bouton tavrim-bouton-primaire" disabled={enCours}>Enregistrer le paiement</button>
        </div>
      </form>
    </Dialogue>
  );
}

export interface ProprietesHistoriquePaie {
  module: DefinitionModule;
  enr: Enregistrement;
  source: SourceDonnees;
  formation: boolean;
  peutEcrire: boolean;
  devise: string;
  structure: ProfilStructure;
  informer(texte: string, erreur?: boolean): void;
  onPaye(): void;
}

export function HistoriquePaie(props: ProprietesHistoriquePaie) {
  const { enr, devise } = props;
  const historique = useMemo(() => historiquePaie(enr), [enr]);
  const [dialogue, setDialogue] = useState(false);
  const [enCours, setEnCours] = useState(false);
  const propose = historique.find((m) => m.mois === (moisDeDate(dateDuJour()) ?? moisCourant()))?.reste ?? Number(enr.prix_unitaire) ?? 0;

  const recu = async (mois: MoisPaie) => {
    if (enCours) return;
    setEnCours(true);
    try {
      const { requeteRecuSalaire, nomFichierRecu } = await import('../../documents/recu');
      const { exporterPdf } = await import('../../documents/pdf');
      const r = await exporterPdf(requeteRecuSalaire(enr, mois, props.structure), nomFichierRecu(enr, mois));
      props.informer(r.message, !r.ok);
    } catch (e) {
      props.informer(PREFIXE_ERREUR_EXPORT + texteErreur(e), true);
    } finally {
      setEnCours(false);
    }
  };

  return (
    <section class="tavrim-carte tavrim-historique-paie" aria-labelledby="tavrim-historique-paie-titre">
      <h2 id="tavrim-historique-paie-titre" class="tavrim-carte-titre">Historique de paie</h2>
      {props.peutEcrire && props.source.payer && (
        <button type="button" class="tavrim-bouton tavrim-bouton-primaire" onClick={() => setDialogue(true)}>
          Enregistrer un paiement
        </button>
      )}
      <table class="tavrim-table-postes">
        <caption>Salaire brut, avances déduites, payé et reste, mois par mois</caption>
        <thead>
          <tr>
            <th scope="col">Mois</th>
            <th scope="col" class="tavrim-num">Brut</th>
            <th scope="col" class="tavrim-num">Avances déduites</th>
            <th scope="col" class="tavrim-num">Payé</th>
            <th scope="col" class="tavrim-num">Reste</th>
            <th scope="col"><span class="tavrim-visuellement-cache">Reçu</span></th>
          </tr>
        </thead>
        <tbody>
          {historique.map((m) => (
            <tr key={m.mois}>
              <th scope="row">{libelleMois(m.mois)}</th>
              <td class="tavrim-num">{formaterMontant(m.brut, devise)}</td>
              <td class="tavrim-num">{formaterMontant(m.avancesDeduites, devise)}</td>
              <td class="tavrim-num">{formaterMontant(m.paye, devise)}</td>
              <td class="tavrim-num">{formaterMontant(m.reste, devise)}</td>
              <td>
                <button type="button" class="tavrim-bouton tavrim-bouton-petit" disabled={enCours}
                  aria-label={`Reçu de salaire — ${libelleMois(m.mois)}`} onClick={() => void recu(m)}>
                  Reçu de salaire
                </button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {dialogue && props.source.payer && (
        <DialoguePaiement
          enr={enr}
          source={props.source}
          formation={props.formation}
          devise={devise}
          montantPropose={Number.isFinite(propose) ? propose : 0}
          onFermer={() => setDialogue(false)}
          onEnregistre={(texte) => {
            setDialogue(false);
            props.informer(texte);
            props.onPaye();
          }}
        />
      )}
    </section>
  );
}

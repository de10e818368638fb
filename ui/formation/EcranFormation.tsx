// The training screen: the learner's progress, one card per module with its training records, note and
// badge, the evaluation form, and the certificates and diploma the passed modules unlock.
import { useEffect, useState } from 'preact/hooks';
import { CATALOGUE, dateDuJour, type DefinitionModule } from '../core/catalogue';
import { IDENTITE_APPLICATION, IDENTITE_EDITEUR } from '../lib/identite';
import type { ResultatEnregistrement } from '../lib/fichiers';
import { DialogueTitre } from './DialogueTitre';
import {
  MESSAGE_INCOMPLET, SEUIL_REUSSITE, badgeModule, estReussi, messageEvaluation, noter, questionsDuModule,
  referenceDiplome, resultatsDe, type Resultat,
} from './parcours';
import type { SourceFormation } from './source';
import { demandeCertificat, demandeDiplome, type DemandeTitre } from './titre';
import './formation.css';

export interface ProprietesFormation {
  source: SourceFormation;
  /** The learner as the shell knows it, shown until the core has answered. */
  apprenant: string;
  /** Training mode on, then the module opens. */
  onEntrainer(moduleId: string): void;
  /** Saves a title as PDF (the file saver's answer). */
  exporter(demande: DemandeTitre): Promise<ResultatEnregistrement>;
  modules?: readonly DefinitionModule[];
  maintenant?: () => Date;
}

const texte = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function EcranFormation(p: ProprietesFormation) {
  const modules = p.modules ?? CATALOGUE;
  const aujourdhui = () => dateDuJour(p.maintenant?.() ?? new Date());
  const [apprenant, setApprenant] = useState(p.apprenant);
  const [resultats, setResultats] = useState<Record<string, Resultat>>({});
  const [fiches, setFiches] = useState<Record<string, number>>({});
  const [message, setMessage] = useState('');
  const [evaluation, setEvaluation] = useState<{ module: DefinitionModule; reponses: Record<string, number> } | null>(null);
  const [titre, setTitre] = useState<DemandeTitre | null>(null);
  const [occupe, setOccupe] = useState(false);

  useEffect(() => {
    p.source.lire().then(
      (r) => {
        setApprenant(r.apprenant);
        setResultats(resultatsDe(r.apprenant, r.progression ?? []));
      },
      (e) => setMessage(texte(e)),
    );
    p.source.compterEntrainement().then(setFiches, () => undefined);
  }, [p.source, p.apprenant]);

  const ouvrirTitre = (d: DemandeTitre) => {
    setMessage('');
    setTitre(d);
  };

  const reussis = modules.filter((m) => estReussi(resultats[m.id])).length;
  const complet = modules.length > 0 && reussis === modules.length;

  const ouvrirEvaluation = (module: DefinitionModule) => {
    setMessage('');
    setEvaluation({ module, reponses: {} });
  };

  const corriger = async (e: Event) => {
    e.preventDefault();
    if (!evaluation || occupe) return;
    const notation = noter(questionsDuModule(evaluation.module), evaluation.reponses);
    if (!notation.complet) {
      setMessage(MESSAGE_INCOMPLET);
      return;
    }
    setOccupe(true);
    try {
      const stocke = await p.source.evaluer(evaluation.module.id, notation.note);
      setResultats((avant) => ({ ...avant, ...resultatsDe(apprenant, [stocke]) }));
      setMessage(messageEvaluation(evaluation.module, notation.note, notation.bonnes));
      setEvaluation(null);
    } catch (err) {
      // Nothing was stored: the answers stay for another try.
      setMessage(texte(err));
    }
    setOccupe(false);
  };

  return (
    <section class="tavrim-formation">
      <h2 class="tavrim-formation-titre">Formation officielle — {IDENTITE_APPLICATION.nom}</h2>
      <p class="tavrim-formation-progression">
        Apprenant&nbsp;: <strong>{apprenant}</strong> · Progression&nbsp;:{' '}
        <strong>
          {reussis} module(s) réussi(s) sur {modules.length}
        </strong>{' '}
        (seuil de réussite&nbsp;: {SEUIL_REUSSITE}/20).
      </p>

      {message && (
        <div class="tavrim-carte-info" role="status">
          <span>{message}</span>
          <button type="button" class="tavrim-bouton" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}

      {evaluation && (
        <form class="tavrim-carte tavrim-evaluation" onSubmit={corriger} noValidate>
          <h3 class="tavrim-carte-titre">Évaluation vérifiée — {evaluation.module.nom} (notée sur 20)</h3>
          {questionsDuModule(evaluation.module).map((q, n) => (
            <fieldset key={q.id} class="tavrim-question">
              <legend>
                Question {n + 1}/5 — {q.enonce}
              </legend>
              {q.options.map((option, i) => (
                <label key={i} class="tavrim-option">
                  <input
                    type="radio"
                    name={`${evaluation.module.id}-${q.id}`}
                    checked={evaluation.reponses[q.id] === i}
                    onChange={() => setEvaluation({ ...evaluation, reponses: { ...evaluation.reponses, [q.id]: i } })}
                  />
                  <span>{option}</span>
                </label>
              ))}
            </fieldset>
          ))}
          <div class="tavrim-actions tavrim-actions-gauche">
            <button type="button" class="tavrim-bouton" onClick={() => setEvaluation(null)}>
              Annuler
            </button>
            <button type="submit" class="tavrim-bouton tavrim-bouton-primaire" disabled={occupe}>
              Corriger et noter (/20)
            </button>
          </div>
        </form>
      )}

      <div class="tavrim-formation-modules">
        {modules.map((m) => {
          const r = resultats[m.id];
          const badge = badgeModule(r);
          return (
            <article key={m.id} class="tavrim-carte tavrim-formation-module" data-module={m.id}>
              <div class="tavrim-formation-module-tete">
                <strong>{m.nom}</strong>
                <span class={`tavrim-badge tavrim-badge-${badge.ton}`}>{badge.texte}</span>
              </div>
              <p>
                Exercice guidé sur « {m.objetCentral} » · Fiches d'entraînement créées&nbsp;: {fiches[m.id] ?? 0} · Note&nbsp;:{' '}
                {r?.note !== undefined ? `${r.note}/20` : 'À évaluer'}
              </p>
              <div class="tavrim-actions tavrim-actions-gauche">
                <button type="button" class="tavrim-bouton tavrim-bouton-primaire" onClick={() => p.onEntrainer(m.id)}>
                  S'entraîner en mode formation
                </button>
                <button type="button" class="tavrim-bouton" onClick={() => ouvrirEvaluation(m)}>
                  Passer l'évaluation (/20)
                </button>
                {estReussi(r) && (
                  <button
                    type="button"
                    class="tavrim-bouton"
                    onClick={() => ouvrirTitre(demandeCertificat(m.id, m.nom, r, apprenant, aujourdhui()))}
                  >
                    Certificat officiel
                  </button>
                )}
              </div>
            </article>
          );
        })}
      </div>

      {complet && (
        <div class="tavrim-carte tavrim-formation-diplome">
          <strong>Diplôme officiel {IDENTITE_EDITEUR.marque} de fin de formation acquis</strong>
          <p>
            Tous les {modules.length} modules ont atteint le seuil de {SEUIL_REUSSITE}/20.
          </p>
          <button
            type="button"
            class="tavrim-bouton tavrim-bouton-primaire"
            onClick={() => ouvrirTitre(demandeDiplome(apprenant, aujourdhui(), referenceDiplome()))}
          >
            Ouvrir le diplôme officiel {IDENTITE_EDITEUR.marque}
          </button>
        </div>
      )}

      {titre && (
        <DialogueTitre
          demande={titre}
          message={message}
          onFermer={() => setTitre(null)}
          onTelecharger={async () => {
            const r = await p.exporter(titre);
            setMessage(r.message || 'Titre PDF généré.');
          }}
        />
      )}
    </section>
  );
}

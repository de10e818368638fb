// The daily backup, beside the manual one: the owner names a folder (a USB stick) and types a
// passphrase twice; the core checks the folder, keeps the key drawn from the passphrase (never the
// passphrase) and makes the first backup at once. The passphrase stays in memory only while typed.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { clientCommandes, type Appeler } from '../data/commandes';
import { texteErreur } from '../lib/fichiers';
import { erreurPhrase, MESSAGE_PHRASE_COURTE, MESSAGE_PHRASES_DIFFERENTES } from './DialogueSauvegarde';

export const MESSAGE_DOSSIER_MANQUANT = 'Indiquez le dossier des sauvegardes automatiques.';

/** What the core tells of the daily backup (never its key). */
export interface EtatSauvegardeAuto {
  actif: boolean;
  dossier: string;
  derniere: { instant: string; fichier: string } | null;
  echec: { instant: string; message: string } | null;
}

/** An instant of the core, in the reader's own time. */
export function instantAffiche(instant: string): string {
  const d = new Date(instant);
  return Number.isNaN(d.getTime()) ? instant : d.toLocaleString('fr-FR', { dateStyle: 'short', timeStyle: 'short' });
}

/** The form's refusal before any call, or null. */
export function erreurActivation(dossier: string, phrase: string, confirmation: string): string | null {
  if (dossier.trim() === '') return MESSAGE_DOSSIER_MANQUANT;
  return erreurPhrase(phrase, confirmation);
}

const ID_ERREUR = 'tavrim-sauvegarde-auto-erreur';

export function SauvegardeAuto(p: { appeler?: Appeler }) {
  const commande = useMemo(() => clientCommandes(p.appeler), [p.appeler]);
  const [etat, setEtat] = useState<EtatSauvegardeAuto | null>(null);
  const [dossier, setDossier] = useState('');
  const [phrase, setPhrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [erreur, setErreur] = useState('');
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  const [occupe, setOccupe] = useState(false);

  useEffect(() => {
    commande.etat_sauvegarde_auto<EtatSauvegardeAuto>().then(
      (e) => {
        setEtat(e);
        setDossier((d) => d || e.dossier);
      },
      (e) => setMessage({ texte: texteErreur(e), erreur: true }),
    );
  }, [commande]);

  const activer = async (e: Event) => {
    e.preventDefault();
    const refus = erreurActivation(dossier, phrase, confirmation);
    if (refus) {
      setErreur(refus);
      return;
    }
    setOccupe(true);
    try {
      const r = await commande.activer_sauvegarde_auto<{ etat: EtatSauvegardeAuto; message: string }>({ dossier: dossier.trim(), phrase });
      setEtat(r.etat);
      setDossier(r.etat.dossier);
      setPhrase('');
      setConfirmation('');
      setMessage({ texte: r.message, erreur: r.etat.echec !== null });
    } catch (err) {
      setErreur(texteErreur(err) || 'Échec de la sauvegarde automatique.');
    } finally {
      setOccupe(false);
    }
  };

  const desactiver = async () => {
    setOccupe(true);
    try {
      const r = await commande.desactiver_sauvegarde_auto<{ etat: EtatSauvegardeAuto; message: string }>();
      setEtat(r.etat);
      setMessage({ texte: r.message, erreur: false });
    } catch (err) {
      setMessage({ texte: texteErreur(err), erreur: true });
    } finally {
      setOccupe(false);
    }
  };

  // A field; typing clears the error, and `enErreur` ties the error line to it.
  const champ = (id: string, libelle: string, type: string, valeur: string, changer: (v: string) => void, enErreur: boolean, indication?: string) => (
    <div class="tavrim-champ">
      <label class="tavrim-libelle" for={id}>{libelle}</label>
      <input
        id={id}
        class="tavrim-saisie"
        type={type}
        autoComplete={type === 'password' ? 'new-password' : 'off'}
        spellcheck={false}
        placeholder={indication}
        value={valeur}
        aria-invalid={enErreur ? 'true' : undefined}
        aria-describedby={enErreur ? ID_ERREUR : undefined}
        onInput={(ev) => {
          changer((ev.target as HTMLInputElement).value);
          setErreur('');
        }}
      />
    </div>
  );

  return (
    <section class="tavrim-sauvegarde-auto" aria-labelledby="tavrim-sauvegarde-auto-titre">
      <h4 id="tavrim-sauvegarde-auto-titre">Sauvegarde automatique quotidienne</h4>
      {etat?.actif ? (
        <>
          <p>
            Activée vers <strong>{etat.dossier}</strong>, une fois par jour (les 7 dernières sont gardées).
            {etat.derniere && <> Dernière sauvegarde&nbsp;: {instantAffiche(etat.derniere.instant)} ({etat.derniere.fichier}).</>}
          </p>
          {etat.echec && (
            <p class="tavrim-acces-erreur" role="alert">
              Échec le {instantAffiche(etat.echec.instant)}&nbsp;: {etat.echec.message}
            </p>
          )}
          <div class="tavrim-actions tavrim-actions-gauche">
            <button type="button" class="tavrim-bouton" disabled={occupe} onClick={desactiver}>
              Désactiver la sauvegarde automatique
            </button>
          </div>
        </>
      ) : (
        <form onSubmit={activer} noValidate>
          <p class="tavrim-attenue">
            Chaque jour, une sauvegarde chiffrée AES-256-GCM dans le dossier choisi (une clé USB par exemple)&nbsp;; les 7
            dernières sont gardées. Elle se restaure comme une sauvegarde manuelle, avec cette phrase secrète.
          </p>
          {champ('tavrim-sauvegarde-auto-dossier', 'Dossier des sauvegardes *', 'text', dossier, setDossier,
            erreur !== '' && erreur !== MESSAGE_PHRASE_COURTE && erreur !== MESSAGE_PHRASES_DIFFERENTES,
            'E:\\Sauvegardes ou /media/cle/Sauvegardes')}
          {champ('tavrim-sauvegarde-auto-phrase', 'Phrase secrète *', 'password', phrase, setPhrase, erreur === MESSAGE_PHRASE_COURTE, '6 caractères minimum')}
          {champ('tavrim-sauvegarde-auto-confirmation', 'Confirmer la phrase secrète', 'password', confirmation, setConfirmation, erreur === MESSAGE_PHRASES_DIFFERENTES)}
          <p id={ID_ERREUR} class="tavrim-acces-erreur" role="alert">{erreur}</p>
          <div class="tavrim-actions tavrim-actions-gauche">
            <button type="submit" class="tavrim-bouton tavrim-bouton-primaire" disabled={occupe || etat === null}>
              Activer la sauvegarde automatique
            </button>
          </div>
        </form>
      )}
      {message && (
        <div class={`tavrim-carte-info ${message.erreur ? 'tavrim-carte-info-erreur' : 'tavrim-carte-info-succes'}`} role="status">
          <span>{message.texte}</span>
          <button type="button" class="tavrim-bouton" onClick={() => setMessage(null)}>Fermer</button>
        </div>
      )}
    </section>
  );
}

// The record form: creates or changes one record of a module, entirely from its field definitions.
import { useEffect, useRef, useState } from 'preact/hooks';
import { trouverModuleParTable, type DefinitionChamp, type Enregistrement } from '../../core/catalogue';
import { pointeurTactile, premierChamp } from '../../lib/Dialogue';
import { MESSAGES_REFUS } from '../../security/permissions';
import { MESSAGES_MODULE } from '../messages';
import { ChampFormulaire } from './ChampFormulaire';
import { CreationRapide } from './CreationRapide';
import { DialogueModifications } from './DialogueModifications';
import { GrilleChamps } from './GrilleChamps';
import { ecrireBrouillon, supprimerBrouillon } from './brouillon';
import type { PoigneeFormulaire, ProprietesFormulaire } from './contrat';
import { dispositionFormulaire, modeDisposition } from './disposition';
import {
  REFUS_CREATION, REFUS_MODIFICATION, changerValeur, premierChampSaisi, valeursAffichees, valeursModification, valeursNouvelles, versionBase,
} from './etat';
import { cleAffichage } from './presentation';
import { validerEnregistrement } from './validation';
import './formulaire.css';

export const REFUS_ENREGISTREMENT = MESSAGES_REFUS.enregistrement;

function useLargeurFenetre(): number {
  const [largeur, setLargeur] = useState(() => window.innerWidth);
  useEffect(() => {
    const suivre = () => setLargeur(window.innerWidth);
    window.addEventListener('resize', suivre);
    return () => window.removeEventListener('resize', suivre);
  }, []);
  return largeur;
}

/** A new form for each module, mode and record: nothing of one survives into the next. */
export function FormulaireEnregistrement(props: ProprietesFormulaire) {
  const cle = `${props.module.id}-${props.formation ? 'form' : 'op'}-${String(props.enregistrement?.id ?? '')}`;
  return <Formulaire key={cle} {...props} />;
}

function Formulaire(props: ProprietesFormulaire) {
  const { module, enregistrement, devise, formation, permissions } = props;
  const nouveau = !enregistrement;
  // Read once: the draft and the auto code belong to the opening of the form, not to each render.
  const [valeurs, setValeurs] = useState<Enregistrement>(
    () => (enregistrement ? valeursModification(module, enregistrement) : valeursNouvelles(module, formation)),
  );
  const valeursRef = useRef<Enregistrement>(valeurs);
  const [erreurs, setErreurs] = useState<Record<string, string>>({});
  const [modifie, setModifie] = useState(false);
  const [dialogue, setDialogue] = useState(false);
  const [creation, setCreation] = useState<DefinitionChamp | null>(null);
  const [message, setMessage] = useState('');
  const [enCours, setEnCours] = useState(false);
  const [crees, setCrees] = useState<Record<string, Enregistrement[]>>({});
  const largeur = useLargeurFenetre();
  const mode = modeDisposition(largeur, props.telephone);

  // The module screen's lists, plus what the quick creation made since they were loaded.
  const references: Record<string, Enregistrement[]> = { ...props.references };
  for (const [table, liste] of Object.entries(crees)) {
    const connus = new Set((references[table] ?? []).map((r) => r.id));
    references[table] = [...(references[table] ?? []), ...liste.filter((r) => !connus.has(r.id))];
  }

  const marquer = (etat: boolean) => {
    setModifie(etat);
    props.onModifie(etat);
  };

  const changer = (cleChamp: string, valeur: unknown, refs = references) => {
    const suivantes = changerValeur(module, valeursRef.current, cleChamp, valeur, refs);
    valeursRef.current = suivantes;
    setValeurs(suivantes);
    if (erreurs[cleChamp]) setErreurs(({ [cleChamp]: _retiree, ...autres }) => autres);
    // Told on every change: the shell may have cleared its own flag meanwhile.
    marquer(true);
    if (nouveau) ecrireBrouillon(module.id, formation, suivantes);
  };

  const enregistrer = async (): Promise<boolean> => {
    if (!permissions.peutEcrire) {
      setMessage(REFUS_ENREGISTREMENT);
      return false;
    }
    const affichees = valeursAffichees(module, valeursRef.current);
    const trouvees = validerEnregistrement(module, affichees);
    setErreurs(trouvees);
    if (Object.keys(trouvees).length) {
      setDialogue(false);
      const premier = module.champs.find((c) => trouvees[c.cle]);
      if (premier) document.getElementById(`champ-${module.id}-${premier.cle}`)?.focus();
      return false;
    }
    const donnees: Enregistrement = { ...affichees, est_exemple: false };
    if (enregistrement) donnees.id = enregistrement.id;
    setEnCours(true);
    const resultat = await props.enregistrer(donnees, enregistrement ? versionBase(enregistrement) : 0);
    setEnCours(false);
    setDialogue(false);
    if (!resultat.ok) {
      setMessage(resultat.message || MESSAGES_MODULE.enregistrementNonApplique);
      if (resultat.conflit) {
        marquer(false);
        props.onQuitter();
      }
      return false;
    }
    if (nouveau) supprimerBrouillon(module.id, formation);
    marquer(false);
    props.onEnregistre(
      resultat.valeur,
      resultat.message || (nouveau ? 'Enregistrement créé avec succès.' : 'Modifications enregistrées.'),
    );
    return true;
  };

  const quitter = (force = false) => {
    if (modifie && !force) {
      setDialogue(true);
      return;
    }
    setDialogue(false);
    if (modifie) marquer(false);
    props.onQuitter();
  };

  const enregistrerDans = (table: string, donnees: Enregistrement) =>
    props.enregistrerDans
      ? props.enregistrerDans(table, donnees, 0)
      : props.source.enregistrer(table, donnees, 0, props.identifiant ?? '', formation);

  // The handle always calls this render's functions; a form replaced by the next one leaves it alone.
  const poignee = useRef<PoigneeFormulaire>({ quitter: () => {}, enregistrer: async () => false, retour: () => false });
  Object.assign(poignee.current, {
    quitter,
    enregistrer,
    retour: () => {
      if (dialogue) { setDialogue(false); return true; }
      if (creation) { setCreation(null); return true; }
      return false;
    },
  });
  if (props.poignee) props.poignee.current = poignee.current;
  useEffect(() => () => {
    if (props.poignee?.current === poignee.current) props.poignee.current = null;
  }, []);

  // Ready to type on opening; not on touch screens, where a focused field raises the keyboard over the form.
  const cadre = useRef<HTMLElement>(null);
  useEffect(() => {
    if (!cadre.current || pointeurTactile()) return;
    const depart = nouveau ? premierChampSaisi(module) : undefined;
    const champ = (depart && document.getElementById(`champ-${module.id}-${depart}`)) || premierChamp(cadre.current);
    champ?.focus();
    if (champ instanceof HTMLInputElement) champ.select();
  }, []);

  if (!permissions.peutEcrire) {
    return (
      <section class="tavrim-formulaire">
        <div class="tavrim-carte-info tavrim-carte-info-erreur" role="alert">
          <p>{nouveau ? REFUS_CREATION : REFUS_MODIFICATION}</p>
          <button type="button" class="tavrim-bouton" onClick={() => props.onQuitter()}>Fermer</button>
        </div>
      </section>
    );
  }

  const affichees = valeursAffichees(module, valeurs);
  const cible = creation?.reference ? trouverModuleParTable(creation.reference) : undefined;

  const rendreChamp = (champ: DefinitionChamp) => {
    const cibleRef = champ.type === 'reference' && champ.reference ? trouverModuleParTable(champ.reference) : undefined;
    return (
      <ChampFormulaire
        id={`champ-${module.id}-${champ.cle}`}
        champ={champ}
        valeur={affichees[champ.cle]}
        erreur={erreurs[champ.cle]}
        devise={devise}
        avecAide={mode !== 'telephone'}
        avecVide
        suggestions={champ.reference ? (references[champ.reference] ?? []).map(cleAffichage).filter((t) => t !== '') : undefined}
        creation={cibleRef && permissions.peutEcrire
          ? { titre: `Créer rapidement\u00a0: ${cibleRef.objetCentral}`, onCreer: () => setCreation(champ) }
          : undefined}
        onChange={(c, v) => changer(c, v)}
      />
    );
  };

  return (
    <section ref={cadre} class={`tavrim-formulaire tavrim-formulaire-${mode}`} aria-labelledby={`formulaire-${module.id}-titre`}>
      <div class="tavrim-formulaire-tete">
        <h2 id={`formulaire-${module.id}-titre`}>{nouveau ? 'Enregistrer — ' : 'Modifier — '}{module.objetCentral}</h2>
        {nouveau && !formation && props.onDemarrerFormation && (
          <button type="button" class="tavrim-bouton tavrim-bouton-formation" onClick={() => props.onDemarrerFormation?.()}>
            S'entraîner sur ce formulaire
          </button>
        )}
      </div>
      {message && (
        <div class="tavrim-carte-info" role="status">
          <p>{message}</p>
          <button type="button" class="tavrim-bouton" aria-label="Fermer le message" onClick={() => setMessage('')}>Fermer</button>
        </div>
      )}
      <form noValidate onSubmit={(e) => { e.preventDefault(); void enregistrer(); }}>
        <GrilleChamps lignes={dispositionFormulaire(module.champs, mode, devise)} rendre={rendreChamp} />
        <div class="tavrim-formulaire-actions">
          <button type="button" class="tavrim-bouton" onClick={() => quitter()}>Annuler</button>
          <button type="submit" class="tavrim-bouton tavrim-bouton-primaire" disabled={enCours}>
            {nouveau ? 'Enregistrer' : 'Mettre à jour'}
          </button>
        </div>
      </form>
      {dialogue && (
        <DialogueModifications
          enCours={enCours}
          onContinuer={() => setDialogue(false)}
          onAbandonner={() => quitter(true)}
          onEnregistrer={() => void enregistrer()}
        />
      )}
      {creation && cible && (
        <CreationRapide
          cible={cible}
          devise={devise}
          mode={mode}
          peutEcrire={permissions.peutEcrire}
          enregistrer={enregistrerDans}
          onFermer={() => setCreation(null)}
          onCree={(enr, messageResultat) => {
            const table = cible.table;
            const refs = { ...references, [table]: [...(references[table] ?? []), enr] };
            setCrees((avant) => ({ ...avant, [table]: [...(avant[table] ?? []), enr] }));
            const nom = cleAffichage(enr);
            changer(creation.cle, nom, refs);
            setCreation(null);
            props.onDonneesChangees?.();
            setMessage(messageResultat || `${cible.objetCentral} « ${nom} » créé et sélectionné.`);
          }}
        />
      )}
    </section>
  );
}

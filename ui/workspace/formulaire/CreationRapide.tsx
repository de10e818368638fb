// Creates a record of the referenced module without leaving the form, then selects it.
import { useState } from 'preact/hooks';
import { valeursParDefaut, type DefinitionModule, type Enregistrement } from '../../core/catalogue';
import type { ResultatSauvegarde } from '../../data/source';
import { Dialogue, pointeurTactile, premierChamp } from '../../lib/Dialogue';
import { MESSAGES_REFUS } from '../../security/permissions';
import { ChampFormulaire } from './ChampFormulaire';
import { GrilleChamps } from './GrilleChamps';
import { dispositionFormulaire, type ModeDisposition } from './disposition';
import { champsCreationRapide } from './etat';
import { validerCreationRapide } from './validation';

export const REFUS_CREATION_RAPIDE = MESSAGES_REFUS.creation_rapide;

export interface ProprietesCreationRapide {
  cible: DefinitionModule;
  devise: string;
  mode: ModeDisposition;
  peutEcrire: boolean;
  enregistrer(table: string, donnees: Enregistrement): Promise<ResultatSauvegarde>;
  onFermer(): void;
  onCree(enregistrement: Enregistrement, message?: string): void;
}

export function CreationRapide(props: ProprietesCreationRapide) {
  const { cible } = props;
  const [valeurs, setValeurs] = useState<Enregistrement>(() => valeursParDefaut(cible));
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);
  const champs = champsCreationRapide(cible.table);

  const creer = async () => {
    if (!props.peutEcrire) {
      setErreur(REFUS_CREATION_RAPIDE);
      return;
    }
    const verifie = validerCreationRapide(cible, valeurs);
    if (!verifie.ok) {
      setErreur(verifie.message);
      return;
    }
    setEnCours(true);
    const resultat = await props.enregistrer(cible.table, { ...verifie.donnees, est_exemple: false });
    setEnCours(false);
    if (!resultat.ok) {
      setErreur(resultat.message || 'Création rapide refusée.');
      return;
    }
    props.onCree(resultat.valeur, resultat.message);
  };

  return (
    <Dialogue
      titre={`Création rapide — ${cible.objetCentral}`}
      classe="tavrim-dialogue-large"
      onFermer={props.onFermer}
      focusInitial={(boite) => (pointeurTactile() ? null : premierChamp(boite))}
      apresTitre={<button type="button" class="tavrim-bouton" onClick={props.onFermer}>Fermer</button>}
    >
      <form noValidate onSubmit={(e) => { e.preventDefault(); void creer(); }}>
        <GrilleChamps
          lignes={dispositionFormulaire(champs, props.mode, props.devise)}
          rendre={(champ) => (
            <ChampFormulaire id={`rapide-${cible.id}-${champ.cle}`} champ={champ} valeur={valeurs[champ.cle]}
              devise={props.devise} avecAide={false} avecVide={false}
              onChange={(cle, v) => { setValeurs((avant) => ({ ...avant, [cle]: v })); setErreur(''); }} />
          )}
        />
        {erreur && <p class="tavrim-erreur-dialogue" role="alert">{erreur}</p>}
        <div class="tavrim-dialogue-actions">
          <button type="button" class="tavrim-bouton" onClick={props.onFermer}>Annuler</button>
          <button type="submit" class="tavrim-bouton tavrim-bouton-primaire" disabled={enCours}>Créer et sélectionner</button>
        </div>
      </form>
    </Dialogue>
  );
}

// Which view of the module screen is open (list, detail, form), the record it shows, the action sheet
// of a row, and the screen's one message line.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Enregistrement } from '../core/catalogue';
import type { Permissions } from '../security/permissions';
import type { VueModule } from './contexte';
import { dernierScroll } from './etatListe';
import type { PoigneeFormulaire } from './formulaire/contrat';
import { MESSAGES_MODULE } from './messages';

export interface Message {
  texte: string;
  erreur: boolean;
}

export interface VueOuverte {
  vue: VueModule;
  fiche: Enregistrement | null;
  enEdition: Enregistrement | undefined;
  feuille: Enregistrement | null;
  message: Message | null;
  poignee: { current: PoigneeFormulaire | null };
  informer(texte: string, erreur?: boolean): void;
  effacerMessage(): void;
  setFeuille(enr: Enregistrement | null): void;
  /** After a reload: the open detail shows the record as it is now. */
  rafraichirFiche(enregistrements: readonly Enregistrement[]): void;
  ouvrirFiche(enr: Enregistrement): void;
  ouvrirFormulaire(enr?: Enregistrement): void;
  retourListe(): void;
  /** "Retour", "Annuler", "Fermer", "Retour à la liste": the form asks first when it holds changes. */
  quitterVue(): void;
}

function surImageSuivante(action: () => void) {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(action);
  else setTimeout(action, 0);
}

export function defiler(y: number) {
  surImageSuivante(() => window.scrollTo?.(0, y));
}

export interface OptionsVueModule {
  moduleId: string;
  permissions: Permissions;
  /** Keeps the list's criteria and scroll position before a view covers it. */
  memoriserPosition(): void;
  onVue(vue: VueModule): void;
  onFormulaireModifie(modifie: boolean): void;
}

export function useVueModule(o: OptionsVueModule): VueOuverte {
  const [vue, setVue] = useState<VueModule>('liste');
  const [fiche, setFiche] = useState<Enregistrement | null>(null);
  const [enEdition, setEnEdition] = useState<Enregistrement | undefined>(undefined);
  const [message, setMessage] = useState<Message | null>(null);
  const [feuille, setFeuille] = useState<Enregistrement | null>(null);
  const poignee = useRef<PoigneeFormulaire | null>(null);

  useEffect(() => o.onVue(vue), [vue]);

  const informer = (texte: string, erreur = false) => setMessage({ texte, erreur });

  const retourListe = () => {
    setMessage(null);
    setVue('liste');
    setFiche(null);
    setEnEdition(undefined);
    o.onFormulaireModifie(false);
    defiler(dernierScroll(o.moduleId));
  };

  // A view covers the list: the list's place is kept, the message and the action sheet go.
  const couvrirListe = () => {
    if (vue === 'liste') o.memoriserPosition();
    setMessage(null);
    setFeuille(null);
  };
  const ouvrirVue = (v: VueModule) => {
    setVue(v);
    window.scrollTo?.(0, 0);
  };

  return {
    vue,
    fiche,
    enEdition,
    feuille,
    message,
    poignee,
    informer,
    effacerMessage: () => setMessage(null),
    setFeuille,
    rafraichirFiche: (enregistrements) =>
      setFiche((ouverte) => (ouverte ? (enregistrements.find((e) => e.id === ouverte.id) ?? ouverte) : null)),
    ouvrirFiche: (enr) => {
      couvrirListe();
      setFiche(enr);
      ouvrirVue('fiche');
    },
    ouvrirFormulaire: (enr) => {
      if (!o.permissions.peutEcrire) {
        informer(enr ? MESSAGES_MODULE.refusModification : MESSAGES_MODULE.refusCreation, true);
        return;
      }
      couvrirListe();
      setEnEdition(enr);
      ouvrirVue('formulaire');
    },
    retourListe,
    quitterVue: () => {
      if (vue === 'formulaire' && poignee.current) poignee.current.quitter();
      else retourListe();
    },
  };
}

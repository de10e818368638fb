// The date input: a masked text box checked as the user types, its own calendar (month and year lists,
// decade jumps) and the system date picker as a second way of choosing.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { ComponentChildren, JSX } from 'preact';
import {
  ANNEE_MAX, ANNEE_MIN, JOURS_SEMAINE, MOIS, decaler, grilleMois, signalerCalendrier,
} from './calendrier';
import {
  MESSAGE_DATE_OBLIGATOIRE, composerDate, dateDuJour, isoVersDate, masquerDate, verifierDate, verifierPendantSaisie,
} from './date';
import { usePiegeFocus } from '../../lib/Dialogue';
import { useRetour } from '../../lib/retour';
import './saisie.css';

export { calendrierOuvert } from './calendrier';

export interface ProprietesChampDate {
  id: string;
  /** The field's form label, for the calendar button's accessible name. */
  libelle: string;
  obligatoire: boolean;
  valeur: string;
  /** The form's error for this field (shown when the input has none of its own). */
  erreurExterne?: string;
  onChange(texte: string): void;
}

const DOUBLE_TAPE_MS = 320;

/** The calendar's popup: the dialogs' focus rules (focus inside, Tab kept in, Escape closes) without a backdrop. */
function Calendrier(props: { libelle: string; onFermer(): void; children: ComponentChildren }) {
  const boite = useRef<HTMLDivElement>(null);
  usePiegeFocus(boite, {
    modal: false,
    onEchap: props.onFermer,
    focusInitial: (b) => b.querySelector<HTMLElement>('.tavrim-calendrier-choisi') ?? b.querySelector<HTMLElement>('.tavrim-calendrier-jour'),
  });
  return (
    <div ref={boite} class="tavrim-calendrier" role="dialog" aria-label={`Calendrier — ${props.libelle}`} tabIndex={-1}>
      {props.children}
    </div>
  );
}

function moisEtAnnee(texte: string): { mois: number; annee: number } {
  const r = verifierDate(texte);
  // The calendar's year list stops at 1920 and 2050; a valid date outside opens on the nearest end.
  if (r.valide) return { mois: Number(r.iso.slice(5, 7)), annee: decaler(Number(r.iso.slice(0, 4)), 0) };
  const d = new Date();
  return { mois: d.getMonth() + 1, annee: d.getFullYear() };
}

/** Selects the day, the month or the year under the caret. */
function selectionnerPartie(input: HTMLInputElement): void {
  const pos = input.selectionStart ?? 0;
  if (pos <= 2) input.setSelectionRange(0, 2);
  else if (pos <= 5) input.setSelectionRange(3, 5);
  else input.setSelectionRange(6, 10);
}

export function ChampDate(props: ProprietesChampDate) {
  const { id, libelle, obligatoire, valeur, erreurExterne, onChange } = props;
  const [erreur, setErreur] = useState('');
  const [ouvert, setOuvert] = useState(false);
  const [vue, setVue] = useState(() => moisEtAnnee(valeur));
  const cadre = useRef<HTMLDivElement>(null);
  const selecteur = useRef<HTMLInputElement>(null);
  const dernierRelachement = useRef(0);
  const jeton = useRef(Symbol(id));

  useEffect(() => {
    signalerCalendrier(jeton.current, ouvert);
    if (!ouvert) return undefined;
    const pression = (e: MouseEvent) => {
      if (cadre.current && !cadre.current.contains(e.target as Node)) setOuvert(false);
    };
    document.addEventListener('mousedown', pression);
    return () => {
      document.removeEventListener('mousedown', pression);
      signalerCalendrier(jeton.current, false);
    };
  }, [ouvert]);

  // The shell's back request closes an open calendar before anything else.
  useRetour('saisie', () => {
    setOuvert(false);
    return true;
  }, ouvert);

  const choisir = (texte: string) => {
    const r = verifierDate(texte);
    setErreur(r.valide ? '' : r.erreur);
    onChange(texte);
    setOuvert(false);
  };

  const saisir = (e: JSX.TargetedEvent<HTMLInputElement>) => {
    const texte = masquerDate(e.currentTarget.value);
    if (e.currentTarget.value !== texte) e.currentTarget.value = texte;
    onChange(texte);
    const r = verifierPendantSaisie(texte, obligatoire);
    setErreur(r.valide ? '' : r.erreur);
  };

  const quitter = () => {
    if (valeur.trim() === '') {
      setErreur(obligatoire ? MESSAGE_DATE_OBLIGATOIRE : '');
      return;
    }
    const r = verifierDate(valeur);
    setErreur(r.valide ? '' : r.erreur);
  };

  const basculer = () => {
    if (!ouvert) setVue(moisEtAnnee(valeur));
    setOuvert(!ouvert);
  };

  const ouvrirSysteme = () => {
    const champ = selecteur.current;
    if (!champ) return;
    try {
      if (typeof champ.showPicker !== 'function') throw new Error('absent');
      champ.showPicker();
    } catch {
      champ.click();
    }
  };

  const verifie = verifierDate(valeur);
  const iso = verifie.valide ? verifie.iso : '';
  const affichee = erreur || erreurExterne || '';
  const jourMarque = verifie.valide && Number(iso.slice(5, 7)) === vue.mois && Number(iso.slice(0, 4)) === vue.annee
    ? Number(iso.slice(8, 10)) : 0;
  const annees = Array.from({ length: ANNEE_MAX - ANNEE_MIN + 1 }, (_, i) => ANNEE_MIN + i);

  return (
    <div class={`tavrim-date${affichee ? ' tavrim-champ-invalide' : ''}`} ref={cadre}>
      <div class="tavrim-date-ligne">
        <input
          id={id}
          type="text"
          inputMode="numeric"
          maxLength={10}
          autoComplete="off"
          placeholder="JJ/MM/AAAA"
          aria-invalid={affichee ? 'true' : undefined}
          aria-describedby={affichee ? `${id}-erreur` : undefined}
          class="tavrim-saisie"
          value={valeur}
          onInput={saisir}
          onBlur={quitter}
          onDblClick={(e) => selectionnerPartie(e.currentTarget)}
          onTouchEnd={(e) => {
            const maintenant = Date.now();
            if (maintenant - dernierRelachement.current < DOUBLE_TAPE_MS) selectionnerPartie(e.currentTarget);
            dernierRelachement.current = maintenant;
          }}
        />
        <button
          type="button"
          class="tavrim-bouton tavrim-bouton-icone tavrim-date-bouton"
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${libelle}`}
          aria-expanded={ouvert}
          onClick={basculer}
        >
          <svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2"
            stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
            <rect x="3" y="4" width="18" height="18" rx="2" /><path d="M16 2v4M8 2v4M3 10h18" />
          </svg>
        </button>
        <input
          ref={selecteur}
          type="date"
          class="tavrim-date-systeme"
          tabIndex={-1}
          aria-hidden="true"
          value={iso}
          onChange={(e) => {
            const choisi = e.currentTarget.value;
            if (choisi) choisir(isoVersDate(choisi));
          }}
        />
      </div>
      {ouvert && (
        <Calendrier libelle={libelle} onFermer={() => setOuvert(false)}>
          <div class="tavrim-calendrier-tete">
            <button type="button" class="tavrim-bouton tavrim-bouton-petit" title="Reculer de 10 ans" onClick={() => setVue({ ...vue, annee: decaler(vue.annee, -10) })}>-10a</button>
            <select class="tavrim-saisie" aria-label="Mois" value={String(vue.mois)} onChange={(e) => setVue({ ...vue, mois: Number(e.currentTarget.value) })}>
              {MOIS.map((nom, i) => <option key={nom} value={String(i + 1)}>{nom}</option>)}
            </select>
            <select class="tavrim-saisie" aria-label="Année" value={String(vue.annee)} onChange={(e) => setVue({ ...vue, annee: Number(e.currentTarget.value) })}>
              {annees.map((a) => <option key={a} value={String(a)}>{a}</option>)}
            </select>
            <button type="button" class="tavrim-bouton tavrim-bouton-petit" title="Avancer de 10 ans" onClick={() => setVue({ ...vue, annee: decaler(vue.annee, 10) })}>+10a</button>
          </div>
          <div class="tavrim-calendrier-grille">
            {JOURS_SEMAINE.map((j) => <span key={j} class="tavrim-calendrier-entete">{j}</span>)}
            {grilleMois(vue.annee, vue.mois).map((jour, i) =>
              jour === null ? (
                <span key={`v${i}`} class="tavrim-calendrier-vide" />
              ) : (
                <button
                  key={jour}
                  type="button"
                  class={jour === jourMarque ? 'tavrim-calendrier-jour tavrim-calendrier-choisi' : 'tavrim-calendrier-jour'}
                  aria-pressed={jour === jourMarque}
                  onClick={() => choisir(composerDate(jour, vue.mois, vue.annee))}
                >
                  {jour}
                </button>
              ),
            )}
          </div>
          <div class="tavrim-calendrier-pied">
            <button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={() => { setErreur(''); onChange(dateDuJour()); setOuvert(false); }}>Aujourd'hui</button>
            <button type="button" class="tavrim-bouton tavrim-bouton-petit" title="Sélecteur système" onClick={ouvrirSysteme}>Système</button>
            <button type="button" class="tavrim-bouton tavrim-bouton-petit" onClick={() => setOuvert(false)}>Fermer</button>
          </div>
        </Calendrier>
      )}
      {affichee && <p class="tavrim-erreur-champ" id={`${id}-erreur`} role="alert">{affichee}</p>}
    </div>
  );
}

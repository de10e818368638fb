// The A4 viewer: the document drawn sheet by sheet at true proportions, with zoom, fit modes, full
// screen, the orientation pair and the document actions. Escape and the shell's back request close it.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { usePiegeFocus } from '../lib/Dialogue';
import { enregistrerFichier } from '../lib/fichiers';
import { Icone } from '../lib/icones';
import { FeuilleA4 } from './FeuilleA4';
import {
  nombreFeuilles, placeDisponible, pourcentage, TAILLE_FEUILLE_PX, zoomAjuste, zoomManuel, type ModeAjustement,
} from './feuillesA4';
import { orientationRequete } from './identiteDocument';
import { nomOrientation, ORIENTATIONS, type Orientation, type RequeteDocument } from './types';
import './visualiseur.css';

export interface ResultatPdf {
  ok: boolean;
  base64?: string;
  message?: string;
}

export interface ProprietesVisualiseurA4 {
  requete: RequeteDocument;
  type: 'fiche' | 'liste';
  /** File name used when the document is shared as a PDF. */
  nomFichier: string;
  /** The module's information message, shown when the viewer has no status of its own. */
  message?: string;
  onOrientation(o: Orientation): void;
  onImprimer(): Promise<unknown> | void;
  onEnregistrer(): Promise<unknown> | void;
  onExterne?(): Promise<unknown> | void;
  /** A document of one record is shared as its summary. */
  onPartager?(): void;
  genererPdf?(): Promise<ResultatPdf>;
  onFermer(): void;
}

export const TITRE_VISUALISEUR = 'Visualiseur PDF A4\u00a0: ';

/** The file a shared document is saved under. */
export function VisualiseurA4(props: ProprietesVisualiseurA4) {
  const { requete } = props;
  const orientation = orientationRequete(requete);
  const total = nombreFeuilles(requete.lignes.length, orientation);
  const [feuille, setFeuille] = useState(0);
  const [mode, setMode] = useState<ModeAjustement>('width');
  const [zoom, setZoom] = useState(1);
  const [pleinEcran, setPleinEcran] = useState(false);
  const [hauteurContenu, setHauteurContenu] = useState(0);
  const [statut, setStatut] = useState('');
  const boite = useRef<HTMLDivElement>(null);
  const scene = useRef<HTMLDivElement>(null);
  const dessin = useRef<HTMLDivElement>(null);
  usePiegeFocus(boite, { onEchap: () => props.onFermer() });

  // Another orientation or document: back to the first sheet, fitted to the width.
  useEffect(() => {
    setFeuille(0);
    setMode('width');
  }, [orientation, requete.titre]);
  const courante = Math.min(feuille, total - 1);

  const nominale = TAILLE_FEUILLE_PX[orientation];
  const taille = { largeur: nominale.largeur, hauteur: Math.max(nominale.hauteur, hauteurContenu) };

  useLayoutEffect(() => {
    setHauteurContenu(dessin.current?.scrollHeight ?? 0);
  }, [courante, orientation, requete]);

  const ajuster = () => {
    const el = scene.current;
    if (!el) return;
    const place = placeDisponible(el.clientWidth, el.clientHeight);
    setZoom((actuel) => zoomAjuste(mode, actuel, place, taille));
  };
  const ajusterRef = useRef(ajuster);
  ajusterRef.current = ajuster;
  useLayoutEffect(ajuster, [mode, pleinEcran, orientation, courante, taille.hauteur]);
  useEffect(() => {
    const relancer = () => ajusterRef.current();
    window.addEventListener('resize', relancer);
    const observateur = typeof ResizeObserver === 'function' ? new ResizeObserver(relancer) : null;
    if (scene.current) observateur?.observe(scene.current);
    return () => {
      window.removeEventListener('resize', relancer);
      observateur?.disconnect();
    };
  }, []);

  const enAttente = async (texte: string, action: () => Promise<unknown> | void) => {
    setStatut(texte);
    try {
      await action();
    } finally {
      setStatut('');
    }
  };

  const partager = async () => {
    if (props.onPartager) {
      props.onPartager();
      return;
    }
    if (!props.genererPdf) return;
    setStatut('Préparation du partage PDF…');
    try {
      const pdf = await props.genererPdf();
      if (!pdf.ok || !pdf.base64) throw new Error(pdf.message);
      const sauve = await enregistrerFichier(props.nomFichier, 'application/pdf', pdf.base64, false);
      setStatut(sauve.ok ? `Fichier prêt à partager\u00a0: ${sauve.chemin}` : sauve.message);
    } catch {
      setStatut('Partage PDF impossible.');
    }
  };

  const texteStatut = statut || props.message || '';
  const nom = nomOrientation(orientation);
  const classeMode = (m: ModeAjustement) => `tavrim-bouton tavrim-bouton-petit${mode === m ? ' tavrim-bouton-primaire' : ''}`;
  return (
    <div class="tavrim-voile tavrim-visualiseur-voile">
      <div
        ref={boite}
        class={`tavrim-visualiseur${pleinEcran ? ' tavrim-visualiseur-plein' : ''}`}
        role="dialog"
        aria-modal="true"
        aria-label={TITRE_VISUALISEUR + requete.titre}
        tabIndex={-1}
      >
        <div class="tavrim-visualiseur-haut">
          <button type="button" class="tavrim-bouton tavrim-bouton-petit" aria-label="Retour à l'écran précédent" onClick={props.onFermer}>
            <Icone nom="retour" taille={16} /> Retour
          </button>
          <h2 class="tavrim-visualiseur-titre" title={requete.titre}>{requete.titre}</h2>
          <button type="button" class="tavrim-bouton tavrim-bouton-petit" aria-label="Fermer le visualiseur documentaire" onClick={props.onFermer}>
            Fermer
          </button>
        </div>
        <div class="tavrim-visualiseur-zoom">
          <div role="group" aria-label="Orientation A4" class="tavrim-groupe-boutons">
            {ORIENTATIONS.map((o) => (
              <button
                key={o}
                type="button"
                class={`tavrim-bouton tavrim-bouton-petit${o === orientation ? ' tavrim-bouton-primaire' : ''}`}
                aria-pressed={o === orientation}
                onClick={() => { if (o !== orientation) props.onOrientation(o); }}
              >
                {nomOrientation(o)}
              </button>
            ))}
          </div>
          <div class="tavrim-groupe-boutons">
            <button type="button" class="tavrim-bouton tavrim-bouton-petit" aria-label="Zoom arrière" onClick={() => { setMode('manual'); setZoom((z) => zoomManuel(z, -1)); }}>−</button>
            <span class="tavrim-visualiseur-pourcent" aria-live="polite">{pourcentage(zoom)}</span>
            <button type="button" class="tavrim-bouton tavrim-bouton-petit" aria-label="Zoom avant" onClick={() => { setMode('manual'); setZoom((z) => zoomManuel(z, 1)); }}>+</button>
            <button type="button" class={classeMode('width')} title="Ajuster à la largeur" aria-pressed={mode === 'width'} onClick={() => setMode('width')}>Largeur</button>
            <button type="button" class={classeMode('page')} title="Ajuster à la page entière" aria-pressed={mode === 'page'} onClick={() => setMode('page')}>Page</button>
            <button type="button" class="tavrim-bouton tavrim-bouton-petit tavrim-visualiseur-plein-bouton" onClick={() => setPleinEcran((p) => !p)}>
              {pleinEcran ? 'Réduire' : 'Plein écran'}
            </button>
          </div>
          <div class="tavrim-groupe-boutons">
            <button type="button" class="tavrim-bouton tavrim-bouton-petit" disabled={courante === 0} onClick={() => setFeuille(courante - 1)}>Préc.</button>
            <span class="tavrim-visualiseur-page">{`Page ${courante + 1} / ${total}`}</span>
            <button type="button" class="tavrim-bouton tavrim-bouton-petit" disabled={courante >= total - 1} onClick={() => setFeuille(courante + 1)}>Suiv.</button>
          </div>
        </div>
        <div class="tavrim-visualiseur-scene" ref={scene} tabIndex={0} aria-label={`Feuille ${courante + 1} sur ${total}`}>
          <div
            class="tavrim-visualiseur-cadre"
            style={{ width: `${Math.ceil(taille.largeur * zoom)}px`, height: `${Math.ceil(taille.hauteur * zoom)}px` }}
          >
            <div style={{ transform: `scale(${zoom})`, transformOrigin: 'top left' }}>
              <FeuilleA4 refFeuille={dessin} requete={requete} type={props.type} index={courante} total={total} />
            </div>
          </div>
        </div>
        <div class="tavrim-visualiseur-bas">
          {texteStatut && <div class="tavrim-visualiseur-statut" role="status">{texteStatut}</div>}
          <div class="tavrim-groupe-boutons">
            <button type="button" class="tavrim-bouton" onClick={() => enAttente(`Ouverture de la boîte d'impression A4 ${nom}…`, props.onImprimer)}>Imprimer</button>
            <button type="button" class="tavrim-bouton tavrim-bouton-primaire" onClick={() => enAttente(`Enregistrement du PDF A4 ${nom}…`, props.onEnregistrer)}>Enregistrer PDF</button>
            {(props.onPartager || props.genererPdf) && (
              <button type="button" class="tavrim-bouton" onClick={partager}>Partager</button>
            )}
            {props.onExterne && (
              <button type="button" class="tavrim-bouton" title="Ouvrir dans une application PDF externe (facultatif)" onClick={() => props.onExterne?.()}>Externe</button>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}

import { texteErreur } from '../lib/fichiers';
import { construireModeleImpression } from './modeleImpression';
import { messageAvecOrientation, type RequeteDocument } from './types';

// Prints an HTML page through an invisible frame, so that the system dialog shows the document and
// not the application around it. Where the frame cannot be used, the window itself is printed (the
// print style sheet then leaves only the screen's content).
export interface ResultatImpression {
  ok: boolean;
  message: string;
}

export const MESSAGE_IMPRESSION_ENVOYEE = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MESSAGE_FENETRE_IMPRESSION = "Fenêtre d'impression ouverte.";
const DELAI_IMPRESSION_MS = 180;
const DELAI_RETRAIT_MS = 3000;

function imprimerFenetre(): ResultatImpression {
  try {
    window.print();
  } catch {
    // Nothing more can be tried; the user may still print from the window's own menu.
  }
  return { ok: true, message: MESSAGE_FENETRE_IMPRESSION };
}

export function lancerImpression(html: string, doc: Document = document): ResultatImpression {
  let cadre: HTMLIFrameElement;
  try {
    cadre = doc.createElement('iframe');
    cadre.setAttribute('aria-hidden', 'true');
    cadre.tabIndex = -1;
    cadre.title = 'Impression';
    cadre.className = 'tavrim-cadre-impression';
    Object.assign(cadre.style, {
      position: 'fixed', right: '0', bottom: '0', width: '0', height: '0', border: '0', visibility: 'hidden',
    });
    doc.body.appendChild(cadre);
  } catch {
    return imprimerFenetre();
  }
  const contenu = cadre.contentWindow?.document;
  if (!contenu) {
    cadre.remove();
    return imprimerFenetre();
  }
  try {
    contenu.open();
    contenu.write(html);
    contenu.close();
  } catch {
    cadre.remove();
    return imprimerFenetre();
  }
  setTimeout(() => {
    try {
      cadre.contentWindow!.focus();
      cadre.contentWindow!.print();
    } catch {
      imprimerFenetre();
    }
    setTimeout(() => cadre.remove(), DELAI_RETRAIT_MS);
  }, DELAI_IMPRESSION_MS);
  return { ok: true, message: MESSAGE_IMPRESSION_ENVOYEE };
}

export const PREFIXE_ERREUR_IMPRESSION = 'Erreur impression\u00a0: ';

/** Prints a document through its print page; the message names the orientation used. Never throws. */
export function imprimerRequete(requete: RequeteDocument): ResultatImpression {
  const orientation = requete.orientation ?? 'portrait';
  try {
    const r = lancerImpression(construireModeleImpression({ ...requete, orientation }));
    return { ok: r.ok, message: messageAvecOrientation(r.message, orientation) };
  } catch (e) {
    return { ok: false, message: PREFIXE_ERREUR_IMPRESSION + texteErreur(e) };
  }
}

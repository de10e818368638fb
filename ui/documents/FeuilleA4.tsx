// One A4 sheet of the viewer, drawn as HTML from the document request: header band, title, the
// sheet's rows, and on the last sheet the totals and the signature.
import type { JSX, RefObject } from 'preact';
import { PADDING_ECRAN_PX } from './preferences';
import { DIMENSIONS_MM, dispositionCellule, faitA, fonctionSignataire, imagesSignature, lignesNonVides, logoAffiche, mentionsEntete, orientationRequete, titreEtNom } from './identiteDocument';
import { LIGNES_PAR_FEUILLE, lignesDeFeuille, TAILLE_FEUILLE_PX } from './feuillesA4';
import { libelleOrientation, libellePiedPage, type DispositionCellule, type RequeteDocument } from './types';

export interface ProprietesFeuilleA4 {
  requete: RequeteDocument;
  /** A record sheet draws its label columns apart. */
  type: 'fiche' | 'liste';
  index: number;
  total: number;
  /** The drawn sheet, measured by the viewer when its content makes it taller than A4. */
  refFeuille?: RefObject<HTMLDivElement>;
}

function styleCellule(r: RequeteDocument, d: DispositionCellule | undefined, colonne: number, entete = false): JSX.CSSProperties {
  const c = dispositionCellule(r, d, colonne);
  const p = PADDING_ECRAN_PX[c.pad];
  const style: JSX.CSSProperties = { textAlign: c.h, verticalAlign: c.v, padding: `${p.v}px ${p.h}px` };
  // A header may wrap between its words; a date, code or amount never.
  if (r.colonnesEntieres?.[colonne] && !entete) style.whiteSpace = 'nowrap';
  const largeur = r.largeursColonnes?.[colonne];
  if (largeur && largeur !== '*') style.width = largeur;
  return style;
}

export function FeuilleA4(props: ProprietesFeuilleA4) {
  const { requete: r, type, index, total } = props;
  const orientation = orientationRequete(r);
  const s = r.structure;
  const taille = TAILLE_FEUILLE_PX[orientation];
  const derniere = index === total - 1;
  const debut = index * LIGNES_PAR_FEUILLE[orientation];
  const lignes = lignesDeFeuille(r.lignes, orientation, index);
  const logo = logoAffiche(s);
  const { signature, cachet } = imagesSignature(s);
  // The sheet shows the name line only with a name; a title alone stays off the sheet.
  const nomSignataire = String(s.signataireNom ?? '').trim() ? titreEtNom(s) : '';
  const colonnes = r.entetes.length;
  const libelle = (i: number) => type === 'fiche' && (i === 0 || (orientation === 'landscape' && i === 2));
  return (
    <div
      ref={props.refFeuille}
      class={`tavrim-document tavrim-feuille-a4 tavrim-feuille-a4-${orientation}`}
      style={{ width: `${taille.largeur}px`, minHeight: `${taille.hauteur}px` }}
      data-feuille={index + 1}
    >
      <div class="tavrim-a4-bande" aria-hidden="true"><span /><span /></div>
      <div class="tavrim-a4-identite">
        <div>
          <div class="tavrim-a4-organisme">{s.nomOrganisme}</div>
          {lignesNonVides((s.niveaux ?? []).join('\n')).map((l, i) => <div key={i} class="tavrim-a4-niveau">{l}</div>)}
        </div>
        <div class="tavrim-a4-logo">{logo && <img src={logo} alt="Logo du foyer" />}</div>
        <div class="tavrim-a4-mentions">
          {mentionsEntete(r).map((l, i) => <div key={i}>{l}</div>)}
          <div>{`Format\u00a0: ${libellePiedPage(orientation)}`}</div>
        </div>
      </div>
      <div class="tavrim-a4-titre">{r.titre}</div>
      <div class="tavrim-a4-sous-titre">
        {`Format ${libelleOrientation(orientation)} (${DIMENSIONS_MM[orientation]})${colonnes ? ` · ${colonnes} colonnes` : ''}`}
      </div>
      {colonnes > 0 && (
        <table class="tavrim-a4-table">
          <thead>
            <tr>
              {r.entetes.map((t, i) => <th key={i} scope="col" style={styleCellule(r, r.alignementsEntetes?.[i], i, true)}>{t}</th>)}
            </tr>
          </thead>
          <tbody>
            {lignes.map((ligne, n) => (
              <tr key={debut + n}>
                {ligne.map((t, i) => (
                  <td
                    key={i}
                    class={libelle(i) ? 'tavrim-a4-libelle' : undefined}
                    style={styleCellule(r, r.alignementsCellules?.[debut + n]?.[i], i)}
                  >
                    {i === 0 && r.caseACocher ? <span class="tavrim-a4-case" aria-hidden="true" /> : t}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
          {derniere && r.ligneTotaux && (
            <tfoot>
              <tr>
                {r.ligneTotaux.map((t, i) => (
                  <td key={i} style={{
                    textAlign: r.alignements?.[i] ?? (i === 0 ? 'left' : 'right'),
                    whiteSpace: r.colonnesEntieres?.[i] || i === 0 ? 'nowrap' : undefined,
                  }}>{t}</td>
                ))}
              </tr>
            </tfoot>
          )}
        </table>
      )}
      {derniere && r.signable && (
        <div class="tavrim-a4-signature">
          <div class="tavrim-a4-fait">{faitA(r)}</div>
          <div class="tavrim-a4-fonction">{fonctionSignataire(s)}</div>
          {signature || cachet ? (
            <>
              <div class="tavrim-a4-images">
                {signature && <img class="tavrim-a4-sig" src={signature} alt="Signature" />}
                {cachet && <img class="tavrim-a4-cachet" src={cachet} alt="Cachet" />}
              </div>
              <div class="tavrim-a4-importee">Signature importée</div>
            </>
          ) : (
            <div class="tavrim-a4-manuscrit">Signature et cachet</div>
          )}
          {nomSignataire && <div class="tavrim-a4-nom">{nomSignataire}</div>}
        </div>
      )}
      <div class="tavrim-a4-pied">
        <span>{s.nomOrganisme}</span>
        <strong>{`${libellePiedPage(orientation)} · Page ${index + 1} / ${total}`}</strong>
      </div>
    </div>
  );
}

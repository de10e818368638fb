// The print page: a self-contained HTML page of one document, printed through the system dialog.
// It is one page as far as it knows (the browser cuts it), hence its fixed "Page 1 / 1".
import { PADDING_ECRAN_PX } from './preferences';
import { libellePiedPage, PROFILS_PAGE, type RequeteDocument } from './types';
import { echapperHtml as e } from './echappement';
import {
  dispositionCellule, faitA, fonctionSignataire, imagesSignature, logoAffiche, mentionsEntete, orientationRequete,
  titreEtNom,
} from './identiteDocument';

const STYLE = (orientation: 'portrait' | 'landscape', police: number) => `
@page { size: A4 ${orientation}; margin: ${PROFILS_PAGE[orientation].margeCssMm}mm; }
* { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
html, body { margin: 0; background: #FFFFFF; }
body { font-family: Inter, Arial, sans-serif; color: #111318; }
.bande { display: flex; height: 5px; margin-bottom: 10px; }
.bande span:first-child { width: 74%; background: #1D3F91; }
.bande span:last-child { flex: 1; background: #E8A808; }
.entete { display: grid; grid-template-columns: 1fr auto 1fr; gap: 14px; align-items: center;
  padding-bottom: 12px; border-bottom: 2px solid #1D3F91; margin-bottom: 16px; }
.organisme { font-size: 15px; font-weight: 800; color: #1D3F91; }
.logo img { max-height: 54px; max-width: 110px; object-fit: contain; display: block; }
.mentions { text-align: right; font-size: 11.5px; color: #334155; }
h1 { text-align: center; text-transform: uppercase; font-size: 16px; margin: 0 0 14px; }
table { width: 100%; border-collapse: collapse; border: 1pt solid #64748B; font-size: ${police}px; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
th { background: #1D3F91; color: #FFFFFF; border: 0.75pt solid #93A8D8; }
td { border: 0.75pt solid #94A3B8; overflow-wrap: anywhere; word-break: break-word; }
tbody tr:nth-child(even) td { background: #F8FAFC; }
tbody tr.totaux td { font-weight: 700; background: #E4E7EC; vertical-align: middle; }
.signature { width: 270px; margin: 24px 0 0 auto; text-align: center; font-size: 12px; break-inside: avoid; page-break-inside: avoid; }
.signature .fonction { font-weight: 700; margin-top: 4px; }
.signature .images { display: flex; justify-content: center; align-items: center; gap: 12px; }
.signature .images .sig { max-height: 66px; max-width: 130px; }
.signature .images .cachet { max-height: 76px; max-width: 76px; }
.signature .importee { font-size: 10px; font-style: italic; color: #64748B; }
.signature .manuscrit { font-size: 11px; color: #64748B; margin: 26px 0 34px; }
.signature .nom { font-weight: 800; color: #1D3F91; }
.pied { margin-top: 20px; padding-top: 8px; border-top: 1px solid #CBD5E1; font-size: 10.5px; color: #5A6070; text-align: right; }
`;

/** The box to tick of a shopping list line, drawn by the page itself. */
const CASE_A_COCHER = '<span style="display:inline-block;width:10px;height:10px;border:1px solid #64748b"></span>';

function styleCellule(
  d: RequeteDocument, disposition: Parameters<typeof dispositionCellule>[1], colonne: number, entete = false,
): string {
  const c = dispositionCellule(d, disposition, colonne);
  const p = PADDING_ECRAN_PX[c.pad];
  // A header may wrap between its words; a date, code or amount never.
  const entiere = d.colonnesEntieres?.[colonne] && !entete ? ';white-space:nowrap' : '';
  const largeur = d.largeursColonnes?.[colonne];
  const taille = largeur && /^\d+(\.\d+)?%$/.test(largeur) ? `;width:${largeur}` : '';
  return `text-align:${c.h};vertical-align:${c.v};padding:${p.v}px ${p.h}px${entiere}${taille}`;
}

export function construireModeleImpression(d: RequeteDocument): string {
  const orientation = orientationRequete(d);
  const s = d.structure;
  const logo = logoAffiche(s);
  const { signature, cachet } = imagesSignature(s);
  const pad = PADDING_ECRAN_PX[d.densiteTableau ?? 'normal'];
  const entetes = d.entetes.map((t, i) => `<th style="${styleCellule(d, d.alignementsEntetes?.[i], i, true)}">${e(t)}</th>`).join('');
  const corps = d.lignes.map((ligne, r) => `<tr>${ligne.map((t, i) =>
    `<td style="${styleCellule(d, d.alignementsCellules?.[r]?.[i], i)}">${i === 0 && d.caseACocher ? CASE_A_COCHER : e(t)}</td>`).join('')}</tr>`).join('\n');
  const totaux = d.ligneTotaux
    ? `<tr class="totaux">${d.ligneTotaux.map((t, i) =>
      `<td style="text-align:${d.alignements?.[i] ?? 'left'};padding:${pad.v}px ${pad.h}px${d.colonnesEntieres?.[i] ? ';white-space:nowrap' : ''}">${e(t)}</td>`).join('')}</tr>`
    : '';
  const nom = titreEtNom(s);
  const blocSignature = !d.signable ? '' : `
<div class="signature">
  <div>${e(faitA(d))}</div>
  <div class="fonction">${e(fonctionSignataire(s))}</div>
  ${signature || cachet
    ? `<div class="images">${signature ? `<img class="sig" alt="Signature" src="${e(signature)}">` : ''}${cachet ? `<img class="cachet" alt="Cachet" src="${e(cachet)}">` : ''}</div><div class="importee">Signature importée</div>`
    : '<div class="manuscrit">Signature et cachet</div>'}
  ${nom ? `<div class="nom">${e(nom)}</div>` : ''}
</div>`;
  return `<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>${e(d.titre)}</title>
<style>${STYLE(orientation, orientation === 'portrait' ? 12 : 11)}</style>
</head>
<body>
<div class="bande"><span></span><span></span></div>
<div class="entete">
  <div class="organisme">${e(s.nomOrganisme)}</div>
  <div class="logo">${logo ? `<img alt="Logo" src="${e(logo)}">` : ''}</div>
  <div class="mentions">${mentionsEntete(d).map((l) => `<div>${e(l)}</div>`).join('')}</div>
</div>
<h1>${e(d.titre.toLocaleUpperCase('fr'))}</h1>
<table>
<thead><tr>${entetes}</tr></thead>
<tbody>
${corps}
${totaux}
</tbody>
</table>
${blocSignature}
<div class="pied">${libellePiedPage(orientation)} · Page 1 / 1</div>
</body>
</html>`;
}

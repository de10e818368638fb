import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../lib/montant';
import type { RequeteDocument } from './types';
import { echapperHtml } from './echappement';
import { construireModeleImpression } from './modeleImpression';

const demande = (sur: Partial<RequeteDocument> = {}): RequeteDocument => ({
  titre: 'État — Provisions',
  dateDocument: '24/11/2026',
  structure: { ...structureParDefaut(), nomOrganisme: 'Famille Essai' },
  entetes: ['Code', 'Montant'],
  lignes: [['A-1', '1 000 FCFA'], ['A-2', '2 000 FCFA'], ['A-3', '3 000 FCFA']],
  ligneTotaux: ['TOTAL (3)', '6 000 FCFA'],
  alignements: ['center', 'right'],
  signable: true,
  orientation: 'portrait',
  ...sur,
});

function page(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

describe('print page', () => {
  it('escapes the four characters that could become markup', () => {
    expect(echapperHtml('<b a="x">&</b>')).toBe('&lt;b a=&quot;x&quot;&gt;&amp;&lt;/b&gt;');
  });

  it('shows titles, cells and profile texts literally, never as markup', () => {
    const html = construireModeleImpression(demande({
      titre: 'Stock <b>riz</b> & huile',
      lignes: [['<img src=x onerror=alert(1)>', 'R&D "x"']],
      structure: { ...structureParDefaut(), nomOrganisme: 'Chez <Awa> & fils', villeSignature: 'Pointe<Noire' },
    }));
    const doc = page(html);
    expect(doc.querySelector('title')!.textContent).toBe('Stock <b>riz</b> & huile');
    expect(doc.querySelector('h1')!.textContent).toBe('STOCK <B>RIZ</B> & HUILE');
    expect(doc.querySelectorAll('img, b')).toHaveLength(0);
    expect(doc.querySelector('tbody td')!.textContent).toBe('<img src=x onerror=alert(1)>');
    expect(doc.querySelector('.organisme')!.textContent).toBe('Chez <Awa> & fils');
    expect(doc.querySelector('.signature')!.textContent).toContain('Fait à Pointe<Noire, le 24/11/2026');
  });

  it('sets the A4 page rule and margin of each orientation, repeats the header, keeps rows whole', () => {
    const portrait = construireModeleImpression(demande());
    expect(portrait).toContain('@page { size: A4 portrait; margin: 12mm; }');
    expect(portrait).toContain('thead { display: table-header-group; }');
    expect(portrait).toMatch(/tr \{ break-inside: avoid;/);
    expect(construireModeleImpression(demande({ orientation: 'landscape' }))).toContain('@page { size: A4 landscape; margin: 10mm; }');
  });

  it('ends with the fixed page text whatever the length, and draws the totals and the handwritten space', () => {
    const lignes = Array.from({ length: 40 }, (_, i) => [`A-${i}`, '1 FCFA']);
    const doc = page(construireModeleImpression(demande({ lignes, orientation: 'landscape' })));
    expect(doc.querySelector('.pied')!.textContent).toBe('A4 Paysage · Page 1 / 1');
    expect(doc.querySelectorAll('tbody tr')).toHaveLength(41);
    expect(doc.querySelector('tr.totaux')!.textContent).toBe('TOTAL (3)6 000 FCFA');
    expect(doc.querySelector('.manuscrit')!.textContent).toBe('Signature et cachet');
  });

  it('prints a title without a name, places imported images, and cells take their layout', () => {
    const png = 'data:image/png;base64,iVBORw0KGgo=';
    const doc = page(construireModeleImpression(demande({
      structure: { ...structureParDefaut(), signataireTitre: 'Mme', signataireNom: '', apposerSignature: true, signatureDataUrl: png },
      alignementsCellules: [[{ h: 'left', v: 'top', pad: 'confort' }, { h: 'right', v: 'middle', pad: 'normal' }]],
      densiteTableau: 'compact',
    })));
    expect(doc.querySelector('.signature .nom')!.textContent).toBe('Mme');
    expect(doc.querySelectorAll('.signature img')).toHaveLength(1);
    expect(doc.querySelector('.importee')).not.toBeNull();
    const [premiere, seconde] = [...doc.querySelectorAll('tbody tr')];
    expect(premiere.querySelector('td')!.getAttribute('style')).toBe('text-align:left;vertical-align:top;padding:14px 16px');
    expect(seconde.querySelector('td')!.getAttribute('style')).toBe('text-align:center;vertical-align:middle;padding:6px 9px');
  });
});

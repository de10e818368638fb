// The lists and forms read at a glance with a household's own data (long codes, long names), on a
// 360-pixel phone, a 390-pixel phone, a 1366 x 768 laptop and a 1280 x 800 screen.
import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { analyser } from './accessibilite';
import { commande, pageDeverrouillee, preparerBanc } from './programme';

const banc = preparerBanc();

const TAILLES = [
  { nom: 'téléphone 360', width: 360, height: 740, telephone: true },
  { nom: 'téléphone 390', width: 390, height: 844, telephone: true },
  { nom: 'portable 1366', width: 1366, height: 768, telephone: false },
  { nom: 'écran 1280', width: 1280, height: 800, telephone: false },
];
const MODULES = [
  'Courses, provisions et stocks',
  'Menus, repas et cuisine',
  'Ménage, entretien et routines',
  'Personnel de maison et paie',
  'Budget mensuel et factures maison',
];

// A household's own records: codes longer than the samples', names that share their first words.
// Budget and staff lists open on the current month: their lines are dated today.
const AUJOURDHUI = new Date().toLocaleDateString('fr-FR', { day: '2-digit', month: '2-digit', year: 'numeric' });
const FOYER: Record<string, Record<string, unknown>[]> = {
  provisions_stocks: [
    { code_article: 'ART-2026-37815', designation: 'Huile de palme rouge bidon 5 litres', categorie: 'Huiles & Condiments', unite: 'Bidon', quantite_stock: 12, seuil_alerte: 2, prix_unitaire: 12500, valeur_stock: 150000, date_achat: '30/11/2026', lieu_achat: 'Marché Total', statut: 'Disponible' },
    { code_article: 'ART-2026-37816', designation: 'Huile de palme raffinée bouteille 1 litre', categorie: 'Huiles & Condiments', unite: 'Bouteille', quantite_stock: 3, seuil_alerte: 4, prix_unitaire: 2750, valeur_stock: 8250, date_achat: '28/11/2026', lieu_achat: 'Marché Total', statut: 'Stock bas' },
  ],
  menus_repas: [
    { reference_menu: 'MEN-2026-30714', date_repas: '14/12/2026', jour_semaine: 'Lundi', moment_repas: 'Déjeuner', plat_principal: 'Poulet braisé aux légumes du marché et sauce arachide', accompagnement: 'Bananes plantains', quantite: 12, prix_unitaire: 1250000, montant_total: 15000000, responsable_cuisine: 'Maman Clarisse', statut: 'Planifié' },
    { reference_menu: 'MEN-2026-30715', date_repas: '15/12/2026', jour_semaine: 'Mardi', moment_repas: 'Dîner', plat_principal: 'Saka-saka au poisson salé', accompagnement: 'Manioc', quantite: 6, prix_unitaire: 1500, montant_total: 9000, responsable_cuisine: 'Maman Clarisse', statut: 'Planifié' },
  ],
  taches_menage: [
    { reference_tache: 'TAC-2026-48213', date_prevue: '30/11/2026', zone_maison: 'Salon', designation: 'Balayer et serpiller le salon et la véranda', frequence: 'Quotidienne', priorite: 'Haute', responsable: 'Grâce Mabiala', quantite: 45, statut: 'En attente' },
  ],
  personnel_maison: [
    { code_agent: 'PER-2026-10432', nom_complet: 'Jean-Baptiste Moukoko-Nzambi', poste_maison: 'Gardien', telephone: '+242 06 555 01 23', date_embauche: '01/02/2024', date_paie: AUJOURDHUI, horaires: 'Temps plein', quantite: 3, prix_unitaire: 1150000, montant_total: 3450000, montant_verse: 35000, reste_a_payer: 3415000, statut: 'À payer' },
  ],
  budget_foyer: [
    { reference_mvt: 'CAI-2026-55120', date_mvt: AUJOURDHUI, type_mouvement: 'Sortie', categorie_foyer: 'Énergie', designation: 'Facture électricité E2C novembre compteur principal', mode_paiement: 'Mobile Money', montant_mvt: 1245000, statut: 'Payé' },
  ],
};

beforeAll(async () => {
  for (const [table, liste] of Object.entries(FOYER)) {
    for (const enregistrement of liste) await commande(banc.programme, 'enregistrer', { table, enregistrement });
  }
});

async function ouvrirModule(page: Page, nom: string, telephone: boolean) {
  if (telephone) {
    await page.getByRole('button', { name: 'Modules', exact: true }).click();
    await page.locator('.tavrim-panneau-modules').getByRole('button', { name: nom, exact: true }).click();
  } else {
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: nom }).click();
  }
  await page.locator('.tavrim-titre-module', { hasText: nom }).waitFor();
  await page.locator('.tavrim-liste tbody tr[data-id]').first().waitFor();
  await page.evaluate(() => window.scrollTo(0, 0));
}

/**
 * Cells a user must read whole — dates, amounts, statuses, totals — whose rendered text is wider than
 * its box (what shows as "…" or is clipped), with the text they hold.
 */
function coupees(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const aLire = /^(\d{2}\/\d{2}\/\d{2}(\d{2})?|-?[\d\s\u202f]+ (FCFA|CDF)|Total \(\d+\))$/;
    const trouvees: string[] = [];
    const cellules = document.querySelectorAll<HTMLElement>('.tavrim-liste tbody tr[data-id] td, .tavrim-liste tfoot td');
    for (const td of cellules) {
      const texte = (td.textContent ?? '').trim();
      const badge = td.querySelector<HTMLElement>('.tavrim-badge:not(.tavrim-badge-exemple)');
      const cibles = badge ? [td, badge] : aLire.test(texte) ? [td, ...td.querySelectorAll<HTMLElement>('span')] : [];
      for (const el of cibles) {
        if (el.scrollWidth > el.clientWidth + 1) {
          trouvees.push(`${texte} (${el.scrollWidth} > ${el.clientWidth})`);
          break;
        }
      }
    }
    return trouvees;
  });
}

describe('lists with a household of long codes and names', () => {
  for (const taille of TAILLES) {
    it(`${taille.nom}: no date, amount, status or total is cut`, async () => {
      const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: taille.width, height: taille.height } });
      for (const nom of MODULES) {
        await ouvrirModule(page, nom, taille.telephone);
        expect(await coupees(page), `${taille.nom}, ${nom}`).toEqual([]);
        expect(await page.evaluate(() => document.documentElement.scrollWidth), `${taille.nom}, ${nom}`).toBeLessThanOrEqual(taille.width);
        if (taille.telephone) {
          // What the row is, under its code, with at least its first 14 characters in view.
          const titre = await page.evaluate(() => {
            const span = document.querySelector<HTMLElement>('.tavrim-liste tbody tr[data-id] .tavrim-titre-ligne');
            if (!span || !span.firstChild) return null;
            const plage = document.createRange();
            plage.setStart(span.firstChild, 0);
            plage.setEnd(span.firstChild, Math.min(14, span.textContent!.length));
            return { texte: span.textContent, visible: span.clientWidth, quatorze: plage.getBoundingClientRect().width };
          });
          expect(titre, nom).not.toBeNull();
          expect(titre!.quatorze, `${nom}: ${titre!.texte}`).toBeLessThanOrEqual(titre!.visible + 0.5);
          // The first row is whole above the bottom bar, on the first screen.
          const { bas, limite } = await page.evaluate(() => {
            const ligne = document.querySelector('.tavrim-liste tbody tr[data-id]')!.getBoundingClientRect();
            const barre = document.querySelector('.tavrim-barre-inferieure')?.getBoundingClientRect();
            return { bas: ligne.bottom, limite: barre ? barre.top : innerHeight };
          });
          expect(bas, nom).toBeLessThanOrEqual(limite);
        } else {
          // Headers stay on one line.
          const hauts = await page.evaluate(() =>
            [...document.querySelectorAll<HTMLElement>('.tavrim-liste thead th.tavrim-triable')]
              .filter((th) => {
                const plage = document.createRange();
                plage.selectNodeContents(th);
                return new Set([...plage.getClientRects()].map((r) => Math.round(r.top))).size > 1;
              })
              .map((th) => th.textContent));
          expect(hauts, nom).toEqual([]);
        }
      }
      expect(await analyser(page, `liste ${taille.nom}`)).toEqual([]);
      await page.close();
    });
  }

  it('finds an amount typed as it is shown', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1366, height: 768 } });
    await ouvrirModule(page, MODULES[4], false);
    const recherche = page.getByRole('searchbox', { name: `Rechercher dans ${MODULES[4]}` });
    for (const texte of ['1 245 000', '1\u202f245\u202f000 FCFA', '1245000']) {
      await recherche.fill(texte);
      await expect.poll(() => page.locator('.tavrim-liste tbody tr[data-id]').count(), { message: texte }).toBe(1);
    }
    await page.close();
  });
});

describe('the record form', () => {
  it('on a 1366 x 768 laptop: typing starts on the product, the expiry is empty, "Enregistrer" is in view', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1366, height: 768 } });
    await ouvrirModule(page, MODULES[0], false);
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    await page.getByRole('heading', { name: 'Enregistrer — Provision foyer' }).waitFor();
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('champ-module1-designation');
    expect(await page.locator('#champ-module1-date_peremption').inputValue()).toBe('');
    const bouton = page.getByRole('button', { name: 'Enregistrer', exact: true });
    const boite = (await bouton.boundingBox())!;
    expect(boite.y + boite.height).toBeLessThanOrEqual(768);

    // "1,5" in a whole-number quantity is refused with a message, never stored as 15.
    await page.locator('#champ-module1-quantite_stock').fill('1,5');
    expect(await page.locator('#champ-module1-quantite_stock-saisie').textContent()).toContain('Nombre entier attendu');
    await page.locator('#champ-module1-prix_unitaire').fill('25 000 FCFA');
    expect(await page.locator('#champ-module1-prix_unitaire').inputValue()).toBe('25000');
    await page.keyboard.press('Escape');
    await page.getByRole('heading', { name: 'Modifications non enregistrées' }).waitFor();
    await page.getByRole('button', { name: 'Abandonner' }).click();
    await page.locator('.tavrim-liste tbody tr[data-id]').first().waitFor();
    await page.close();
  });
});

// A dish named in 150 characters, in the A4 viewer and on the print page, in both orientations: the
// dates, codes and amounts beside it keep one line each, and the long name wraps inside its own column.
describe('A4 documents of a record with a 150-character text', () => {
  const PLAT = "Poulet braisé aux légumes du marché, sauce arachide maison, bananes plantains frites, riz parfumé au gingembre et salade d'avocats de la tante Odilia.";

  beforeAll(async () => {
    await commande(banc.programme, 'enregistrer', {
      table: 'menus_repas',
      enregistrement: {
        reference_menu: 'MEN-2026-30716', date_repas: '31/12/2026', jour_semaine: 'Jeudi', moment_repas: 'Dîner', plat_principal: PLAT,
        accompagnement: 'Riz', quantite: 14, prix_unitaire: 1250000, montant_total: 17500000, responsable_cuisine: 'Maman Clarisse', statut: 'Planifié',
      },
    });
  });

  interface Mesure {
    /** How many date, code, amount and total cells the table holds. */
    lues: number;
    /** Those that take more than one line or stick out of their box. */
    surPlusieursLignes: string[];
    /** Lines of the long text, and whether it sticks out of its cell. */
    plat: { lignes: number; deborde: boolean } | null;
    /** How far the table reaches past the sheet's (or page's) content box, in pixels. */
    depassement: number;
  }

  /** The table of the document under `selecteur`, measured as Chromium drew it. */
  function mesurer(page: Page, selecteur: string): Promise<Mesure> {
    return page.evaluate(({ selecteur, plat }) => {
      const aLire = /^(\d{2}\/\d{2}\/\d{4}|[A-Z]{3}-\d{4}-\d+|-?[\d\s\u00a0\u202f]+ FCFA|TOTAL \(\d+\))$/;
      const racine = document.querySelector<HTMLElement>(selecteur)!;
      const table = racine.querySelector('table')!;
      // Lines drawn: the distinct tops of the text's boxes (a transform scales them all alike).
      const lignes = (el: HTMLElement) => {
        const plage = document.createRange();
        plage.selectNodeContents(el);
        return new Set([...plage.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size;
      };
      const cellules = [...table.querySelectorAll<HTMLElement>('tbody td, tfoot td')];
      const lues = cellules.filter((td) => aLire.test((td.textContent ?? '').trim()));
      const surPlusieursLignes = lues
        .filter((td) => lignes(td) > 1 || td.scrollWidth > td.clientWidth + 1)
        .map((td) => `${td.textContent} (${lignes(td)} lignes, ${td.scrollWidth} > ${td.clientWidth})`);
      const cellulePlat = cellules.find((td) => td.textContent === plat);
      const boite = racine.getBoundingClientRect();
      const style = getComputedStyle(racine);
      const echelle = boite.width / racine.offsetWidth;
      const bordDroit = boite.right - parseFloat(style.paddingRight) * echelle;
      return {
        lues: lues.length,
        surPlusieursLignes,
        plat: cellulePlat ? { lignes: lignes(cellulePlat), deborde: cellulePlat.scrollWidth > cellulePlat.clientWidth + 1 } : null,
        depassement: Math.max(0, table.getBoundingClientRect().right - bordDroit, table.scrollWidth - table.clientWidth),
      };
    }, { selecteur, plat: PLAT });
  }

  /** The page the viewer's "Imprimer" wrote into its hidden frame, laid out on the width A4 leaves inside its margins. */
  async function pageImprimee(page: Page): Promise<{ impression: Page; orientation: string }> {
    const cadre = page.locator('iframe.tavrim-cadre-impression');
    await cadre.waitFor({ state: 'attached' });
    const html = await cadre.evaluate((f: HTMLIFrameElement) => f.contentDocument!.documentElement.outerHTML);
    const [, orientation, marge] = /@page \{ size: A4 (portrait|landscape); margin: (\d+)mm; \}/.exec(html)!;
    const largeurMm = (orientation === 'portrait' ? 210 : 297) - 2 * Number(marge);
    const impression = await banc.navigateur.newPage({ viewport: { width: Math.floor((largeurMm / 25.4) * 96), height: 900 } });
    await impression.setContent(html);
    await impression.emulateMedia({ media: 'print' });
    return { impression, orientation };
  }

  it('keeps dates, codes and amounts on one line in the viewer and on the print page, the name wrapping', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 900 } });
    await page.addInitScript(() => { window.print = () => undefined; });
    expect(PLAT).toHaveLength(150);
    await ouvrirModule(page, MODULES[1], false);
    await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
    const visualiseur = page.getByRole('dialog', { name: /^Visualiseur PDF A4 : / });
    await visualiseur.waitFor();
    for (const orientation of ['landscape', 'portrait'] as const) {
      if (orientation === 'portrait') {
        await visualiseur.getByRole('group', { name: 'Orientation A4' }).getByRole('button', { name: 'Portrait' }).click();
      }
      await visualiseur.locator(`.tavrim-feuille-a4-${orientation}`).waitFor();
      const apercu = await mesurer(page, '.tavrim-feuille-a4');
      expect(apercu.plat, `aperçu ${orientation}`).not.toBeNull();
      expect(apercu, `aperçu ${orientation}`).toMatchObject({ surPlusieursLignes: [], depassement: 0, plat: { deborde: false } });
      expect(apercu.plat!.lignes, `aperçu ${orientation}`).toBeGreaterThan(1);
      expect(apercu.lues, `aperçu ${orientation}`).toBeGreaterThan(6);

      await page.evaluate(() => document.querySelectorAll('iframe.tavrim-cadre-impression').forEach((f) => f.remove()));
      await visualiseur.getByRole('button', { name: 'Imprimer', exact: true }).click();
      const { impression, orientation: imprimee } = await pageImprimee(page);
      expect(imprimee).toBe(orientation);
      const papier = await mesurer(impression, 'body');
      expect(papier.plat, `impression ${orientation}`).not.toBeNull();
      expect(papier, `impression ${orientation}`).toMatchObject({ surPlusieursLignes: [], depassement: 0, plat: { deborde: false } });
      expect(papier.plat!.lignes, `impression ${orientation}`).toBeGreaterThan(1);
      expect(papier.lues, `impression ${orientation}`).toBeGreaterThan(6);
      await impression.close();
    }
    await page.close();
  });
});

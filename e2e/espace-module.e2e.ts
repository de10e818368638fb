// The shell and the module workspace in Chromium against the real program, at the three widths.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commande, pageDeverrouillee, preparerBanc } from './programme';

const banc = preparerBanc();

const BUREAU = { width: 1280, height: 800 };
const TABLETTE = { width: 800, height: 900 };
const TELEPHONE = { width: 390, height: 800 };
const NOMS = [
  'Courses, provisions et stocks',
  'Menus, repas et cuisine',
  'Ménage, entretien et routines',
  'Personnel de maison et paie',
  'Budget mensuel et factures maison',
];

async function ouvrir(taille: { width: number; height: number }): Promise<Page> {
  return pageDeverrouillee(banc.navigateur, banc.programme, { viewport: taille });
}

const titreModule = (page: Page) => page.locator('.tavrim-titre-module').textContent();
const lignes = (page: Page) => page.locator('.tavrim-tableau tbody tr:not(.tavrim-espace-ligne)');
const retour = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event('tavrim-back')));


describe('navigation', () => {
  it('back pops modules, then goes home, then does nothing; the header arrow raises it on tablets', async () => {
    const page = await ouvrir(TABLETTE);
    const laterale = page.locator('.tavrim-barre-laterale');
    for (const court of ['Provisions', 'Menus', 'Ménage']) await laterale.getByRole('button', { name: court, exact: true }).click();
    expect(await titreModule(page)).toBe(NOMS[2]);
    const fleche = page.locator('.tavrim-entete').getByRole('button', { name: 'Retour' });
    await fleche.click();
    await fleche.click();
    expect(await titreModule(page)).toBe(NOMS[0]);
    await fleche.click();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    expect(await fleche.count()).toBe(0); // no back arrow at the root
    await retour(page);
    expect(await page.getByRole('heading', { name: /^Tableau de bord — / }).count()).toBe(1);

    // With the Modules panel open, back closes the panel and stays on the screen.
    await laterale.getByRole('button', { name: 'Menus', exact: true }).click();
    await page.getByRole('button', { name: 'Modules' }).click();
    expect(await page.locator('.tavrim-panneau-modules').count()).toBe(1);
    await fleche.click();
    expect(await page.locator('.tavrim-panneau-modules').count()).toBe(0);
    expect(await titreModule(page)).toBe(NOMS[1]);
    await page.close();
  });

  it('keeps the 40 latest locations after 45 navigations', async () => {
    const page = await ouvrir(BUREAU);
    const laterale = page.locator('.tavrim-barre-laterale');
    for (let i = 1; i <= 45; i++) await laterale.getByRole('button', { name: NOMS[(i - 1) % 5] }).click();
    for (let i = 0; i < 40; i++) await retour(page);
    // Locations before navigations 6 … 45 were kept: the oldest is the fifth module.
    expect(await titreModule(page)).toBe(NOMS[4]);
    await retour(page);
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await page.close();
  });

  it('guards a form with unsaved changes', async () => {
    const page = await ouvrir(BUREAU);
    const laterale = page.locator('.tavrim-barre-laterale');
    await laterale.getByRole('button', { name: NOMS[0] }).click();
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    await page.getByLabel(/^Produit \/ Denrée/).fill('Sucre en poudre');
    await laterale.getByRole('button', { name: NOMS[1] }).click();
    const garde = page.getByRole('alertdialog', { name: 'Modifications non enregistrées' });
    await garde.waitFor();
    await garde.getByRole('button', { name: 'Continuer la saisie' }).click();
    expect(await page.getByLabel(/^Produit \/ Denrée/).inputValue()).toBe('Sucre en poudre');
    await laterale.getByRole('button', { name: NOMS[1] }).click();
    await page.getByRole('alertdialog', { name: 'Modifications non enregistrées' }).getByRole('button', { name: 'Quitter sans enregistrer' }).click();
    expect(await titreModule(page)).toBe(NOMS[1]);
    await page.close();
  });
});

describe('the module list', () => {
  it('finds "cereales" without accents and sorts numbers and dates by value', async () => {
    for (const [designation, quantite] of [['Sel fin', 100], ['Farine', 10], ['Levure', 9]] as const) {
      await commande(banc.programme, 'enregistrer', {
        table: 'provisions_stocks',
        enregistrement: { designation, quantite_stock: quantite, categorie: 'Huiles & Condiments', statut: 'Disponible' },
      });
    }
    for (const [reference_menu, date_repas] of [['M-A', '01/01/2026'], ['M-B', '31/12/2025']]) {
      await commande(banc.programme, 'enregistrer', { table: 'menus_repas', enregistrement: { reference_menu, date_repas } });
    }
    const page = await ouvrir(BUREAU);
    const laterale = page.locator('.tavrim-barre-laterale');
    await laterale.getByRole('button', { name: NOMS[0] }).click();
    const recherche = page.getByRole('searchbox', { name: `Rechercher dans ${NOMS[0]}` });
    await recherche.fill('cereales');
    await expect.poll(() => lignes(page).count()).toBe(1);
    expect(await lignes(page).first().textContent()).toContain('Céréales');
    await recherche.fill('Sel fin Huiles');
    await expect.poll(() => lignes(page).count()).toBe(0);
    await recherche.fill('');

    await page.getByRole('columnheader', { name: /^Quantité stock/ }).click();
    const quantites = async () => {
      const textes = await lignes(page).locator('td:nth-child(5)').allTextContents();
      return textes.map((t) => Number(t.replace(/\D/g, ''))).filter((n) => [9, 10, 100].includes(n));
    };
    expect(await quantites()).toEqual([9, 10, 100]);
    await page.getByRole('columnheader', { name: /^Quantité stock/ }).click();
    expect(await quantites()).toEqual([100, 10, 9]);

    await laterale.getByRole('button', { name: NOMS[1] }).click();
    await page.getByRole('columnheader', { name: /^Date du repas/ }).click();
    const refs = (await lignes(page).locator('td:nth-child(2)').allTextContents()).filter((t) => /M-[AB]/.test(t));
    expect(refs.map((t) => t.replace(/.*(M-[AB]).*/, '$1'))).toEqual(['M-B', 'M-A']);
    await page.close();
  });

  it('deletes exactly the records selected under a filter, and leaves a deleted detail view', async () => {
    for (const designation of ['Lait en poudre', 'Tomate concentrée']) {
      await commande(banc.programme, 'enregistrer', {
        table: 'provisions_stocks',
        enregistrement: { designation, statut: 'Stock bas', quantite_stock: 1, seuil_alerte: 2 },
      });
    }
    const avant = await commande<Record<string, unknown>[]>(banc.programme, 'lire_table', { table: 'provisions_stocks', selection: 'reelles' });
    const bas = avant.filter((r) => r.statut === 'Stock bas').map((r) => r.id);
    const page = await ouvrir(BUREAU);
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: NOMS[0] }).click();
    await page.getByRole('combobox', { name: /Filtrer|État du stock|Statut/ }).selectOption('Stock bas');
    await expect.poll(() => lignes(page).count()).toBe(bas.length);
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
    await page.getByRole('combobox', { name: /Filtrer|État du stock|Statut/ }).selectOption('TOUS');
    await expect.poll(() => lignes(page).count()).toBe(avant.length);
    await page.getByRole('button', { name: `Supprimer (${bas.length})` }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Confirmer la suppression' }).click();
    await page.getByText(`${bas.length} élément(s) supprimé(s) définitivement.`).waitFor();
    const apres = await commande<Record<string, unknown>[]>(banc.programme, 'lire_table', { table: 'provisions_stocks', selection: 'reelles' });
    expect(apres.map((r) => r.id).sort()).toEqual(avant.filter((r) => !bas.includes(r.id)).map((r) => r.id).sort());

    // The record open in the detail view is deleted: back to the list.
    await lignes(page).first().getByRole('button', { name: 'Ouvrir' }).click();
    await page.locator('.tavrim-fiche').waitFor();
    await page.locator('.tavrim-fiche').getByRole('button', { name: 'Supprimer' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Confirmer la suppression' }).click();
    await page.getByText('1 élément(s) supprimé(s) définitivement.').waitFor();
    expect(await page.locator('.tavrim-fiche').count()).toBe(0);
    await page.getByRole('searchbox', { name: `Rechercher dans ${NOMS[0]}` }).waitFor();
    await page.close();
  });

  it('shows the Menus phone list with its total row and the Ménage list without', async () => {
    const page = await ouvrir(TELEPHONE);
    const bas = page.locator('.tavrim-barre-inferieure');
    await bas.getByRole('button', { name: 'Menus' }).click();
    await page.locator('.tavrim-ligne-total').waitFor();
    const entetes = await page.locator('.tavrim-tableau thead th').allTextContents();
    expect(entetes.map((t) => t.replace(/[▲▼]/g, '').trim()).filter(Boolean).slice(0, 3)).toEqual(['Réf. menu', 'Date', 'Budget repas']);
    const total = page.locator('.tavrim-ligne-total');
    expect(await total.count()).toBe(1);
    expect(await total.textContent()).toMatch(/Total \(\d+\)/);
    await bas.getByRole('button', { name: 'Ménage' }).click();
    await page.locator('.tavrim-titre-module', { hasText: NOMS[2] }).waitFor();
    expect(await page.locator('.tavrim-ligne-total').count()).toBe(0);
    expect(await page.evaluate(() => document.documentElement.classList.contains('tavrim-apk-phone'))).toBe(true);
    await page.close();
  });
});

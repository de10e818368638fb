// The record form and its inputs in Chromium against the real program.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commande, pageDeverrouillee, preparerBanc } from './programme';

const banc = preparerBanc();
type Enr = Record<string, unknown>;

async function ouvrirModule(nom: string): Promise<Page> {
  const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 900 } });
  await page.locator('.tavrim-barre-laterale').getByRole('button', { name: nom }).click();
  await page.locator('.tavrim-titre-module', { hasText: nom }).waitFor();
  return page;
}

const provisions = () => commande<Enr[]>(banc.programme, 'lire_table', { table: 'provisions_stocks', selection: 'reelles' });


describe('a new provision', () => {
  it('opens with its defaults, computes the stock value live, and refuses what it must', async () => {
    const page = await ouvrirModule('Courses, provisions et stocks');
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    const code = await page.getByLabel(/^Code article/).inputValue();
    expect(code).not.toBe('');

    await page.getByLabel(/^Quantité stock/).fill('3');
    await page.getByLabel(/^Prix unitaire/).fill('1500');
    await expect.poll(() => page.getByLabel(/^Valeur stock/).inputValue()).toBe('4 500 FCFA');

    await page.getByLabel(/^Produit \/ Denrée/).fill('');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Le champ « Produit / Denrée » est obligatoire.').waitFor();

    await page.getByLabel(/^Produit \/ Denrée/).fill('Savon de Marseille');
    await page.getByLabel(/^Seuil alerte/).fill('1');
    await page.getByLabel(/^Marché \/ Magasin/).fill('Marché Total');
    for (const [cle, valeur] of [[/^Rayon \/ Famille/, 'Hygiène & Lessive'], [/^Unité/, 'Carton']] as const) {
      await page.getByLabel(cle).selectOption(valeur);
    }
    await page.getByLabel(/^Quantité stock/).fill('-2');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Le champ « Quantité stock » ne peut pas être négatif.').waitFor();
    expect((await provisions()).some((r) => r.designation === 'Savon de Marseille')).toBe(false);

    await page.getByLabel(/^Quantité stock/).fill('0');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Enregistrement créé avec succès.').waitFor();
    const savon = (await provisions()).find((r) => r.designation === 'Savon de Marseille');
    expect(savon).toMatchObject({ code_article: code, quantite_stock: 0, est_exemple: false, version_enregistrement: 1 });
    await page.close();
  });

  it('brings back the typed values and the same code after "Abandonner"', async () => {
    const page = await ouvrirModule('Courses, provisions et stocks');
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    const code = await page.getByLabel(/^Code article/).inputValue();
    await page.getByLabel(/^Produit \/ Denrée/).fill('Café moulu');
    await page.getByRole('button', { name: 'Annuler' }).first().click();
    await page.getByRole('button', { name: 'Abandonner' }).click();
    await page.getByRole('searchbox', { name: /^Rechercher dans/ }).waitFor();
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    expect(await page.getByLabel(/^Produit \/ Denrée/).inputValue()).toBe('Café moulu');
    expect(await page.getByLabel(/^Code article/).inputValue()).toBe(code);
    await page.close();
  });

  it('opens the calendar of 01/03/2026 on a Sunday in a Monday-first grid', async () => {
    const page = await ouvrirModule('Courses, provisions et stocks');
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    const date = page.getByLabel(/^Dernier achat/);
    await date.fill('');
    await date.pressSequentially('01032026');
    expect(await date.inputValue()).toBe('01/03/2026');
    await page.getByRole('button', { name: /^Ouvrir le calendrier pour Dernier achat/ }).click();
    const grille = page.locator('.tavrim-calendrier-grille');
    const cases = await grille.locator(':scope > *').evaluateAll((els) =>
      els.map((e) => (e.classList.contains('tavrim-calendrier-vide') ? '' : (e.textContent ?? '').trim())),
    );
    expect(cases.slice(0, 7)).toEqual(['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di']);
    expect(cases.slice(7, 14)).toEqual(['', '', '', '', '', '', '1']);
    await page.evaluate(() => window.dispatchEvent(new Event('tavrim-back')));
    expect(await page.locator('.tavrim-calendrier').count()).toBe(0);
    await page.close();
  });
});

describe('the Menus form', () => {
  it('copies the price of the chosen provision and creates a provision on the spot', async () => {
    const riz = (await provisions()).find((r) => String(r.designation).startsWith('Riz'));
    expect(riz).toBeTruthy();
    const page = await ouvrirModule('Menus, repas et cuisine');
    await page.getByRole('button', { name: /^Ajouter / }).click();
    await page.getByLabel(/^Ingrédient stock/).fill(String(riz!.designation));
    await expect.poll(() => page.getByLabel(/^Coût par part/).inputValue()).toBe(
      new Intl.NumberFormat('fr-FR').format(Number(riz!.prix_unitaire)).replace(/\s/g, ' '),
    );

    await page.getByRole('button', { name: /^Créer rapidement : / }).click();
    const dialogue = page.getByRole('dialog').filter({ hasText: 'Créer et sélectionner' });
    await dialogue.getByLabel(/^Produit \/ Denrée/).fill('Piment frais');
    for (const [cle, valeur] of [[/^Rayon \/ Famille/, 'Fruits & Légumes'], [/^Unité/, 'Kg']] as const) {
      const champ = dialogue.getByLabel(cle);
      if (await champ.count()) await champ.selectOption(valeur);
    }
    for (const [cle, valeur] of [
      [/^Quantité stock/, '5'],
      [/^Seuil alerte/, '1'],
      [/^Prix unitaire/, '600'],
      [/^Marché \/ Magasin/, 'Marché Total'],
    ] as const) {
      const champ = dialogue.getByLabel(cle);
      if (await champ.count()) await champ.fill(valeur);
    }
    await dialogue.getByRole('button', { name: 'Créer et sélectionner' }).click();
    await expect.poll(() => page.getByLabel(/^Ingrédient stock/).inputValue()).toBe('Piment frais');
    expect((await provisions()).some((r) => r.designation === 'Piment frais')).toBe(true);
    await page.close();
  });
});

describe('a sample record', () => {
  it('becomes a real record once edited', async () => {
    const page = await ouvrirModule('Ménage, entretien et routines');
    const ligne = page.locator('.tavrim-tableau tbody tr', { hasText: 'EXEMPLE' }).first();
    await ligne.getByRole('button', { name: 'Modifier' }).click();
    await page.getByLabel(/^Attribuée à/).fill('Mireille');
    await page.getByRole('button', { name: 'Mettre à jour' }).click();
    await page.getByText('Modifications enregistrées.').waitFor();
    const taches = await commande<Enr[]>(banc.programme, 'lire_table', { table: 'taches_menage', selection: 'reelles' });
    const modifiee = taches.find((t) => t.responsable === 'Mireille');
    expect(modifiee).toMatchObject({ est_exemple: false, version_enregistrement: 2 });
    expect(String(modifiee!.id).startsWith('ex-')).toBe(true);
    await page.close();
  });
});

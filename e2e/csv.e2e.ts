// CSV export and import of a module list in Chromium against the real program.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commande, pageDeverrouillee, preparerBanc } from './programme';

const banc = preparerBanc();

async function provisions(): Promise<Page> {
  const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 800 } });
  await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Courses, provisions et stocks' }).click();
  await page.locator('.tavrim-tableau tbody tr').first().waitFor();
  return page;
}

const message = (page: Page) => page.locator('.tavrim-carte-info span');
const selecteur = (page: Page) => page.locator('input[data-role="import-csv"]');

async function attendreMessage(page: Page, motif: RegExp): Promise<string> {
  await page.locator('.tavrim-carte-info span', { hasText: motif }).waitFor();
  return (await message(page).textContent()) ?? '';
}

describe('CSV of a module list', () => {
  it('exports the displayed list, and importing it back creates copies with new ids', async () => {
    const page = await provisions();
    // Only what the list shows: the search keeps two of the three sample provisions.
    await page.getByLabel('Rechercher dans Courses, provisions et stocks').fill('kg');
    await page.getByRole('button', { name: 'CSV', exact: true }).click();
    const texte = await attendreMessage(page, /CSV exportée/);
    const jour = new Date();
    const nom = `module1-${String(jour.getDate()).padStart(2, '0')}-${String(jour.getMonth() + 1).padStart(2, '0')}-${jour.getFullYear()}.csv`;
    const chemin = join(banc.programme.profil, 'Documents', 'TAVRIM Domelia Pro', nom);
    expect(texte).toBe(`2 ligne(s) CSV exportée(s). Fichier enregistré dans\u00a0: ${chemin}`);
    const octets = readFileSync(chemin);
    expect([...octets.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const lignes = octets.subarray(3).toString('utf8').split('\r\n');
    expect(lignes).toHaveLength(3);
    expect(lignes[0].startsWith('Code article;Produit / Denrée;')).toBe(true);

    const avant = await commande<Record<string, unknown>[]>(banc.programme, 'lire_table', { table: 'provisions_stocks' });
    await selecteur(page).setInputFiles(chemin);
    expect(await attendreMessage(page, /importée/)).toBe('2 ligne(s) importée(s) depuis le fichier CSV.');
    expect(await selecteur(page).inputValue()).toBe('');
    const apres = await commande<Record<string, unknown>[]>(banc.programme, 'lire_table', { table: 'provisions_stocks' });
    expect(apres).toHaveLength(avant.length + 2);
    const copies = apres.filter((e) => !avant.some((a) => a.id === e.id));
    const originaux = avant.filter((e) => String(e.designation).includes('kg'));
    expect(copies.map((e) => e.designation).sort()).toEqual(originaux.map((e) => e.designation).sort());
    for (const copie of copies) {
      const original = originaux.find((o) => o.designation === copie.designation)!;
      expect(copie.est_exemple).toBe(false);
      expect(copie.version_enregistrement).toBe(1);
      for (const cle of ['code_article', 'quantite_stock', 'prix_unitaire', 'valeur_stock', 'date_achat', 'observations'])
        expect(copie[cle], cle).toEqual(original[cle]);
    }
    // The list shows the copies at once (the search still applies).
    await expect.poll(() => page.locator('.tavrim-tableau tbody tr:not(.tavrim-espace-ligne)').count()).toBe(4);
    await page.close();
  });

  it('a file with a header and no data line says so, and the same file can be chosen again', async () => {
    const page = await provisions();
    const fichier = { name: 'vide.csv', mimeType: 'text/csv', buffer: Buffer.from('\uFEFFProduit / Denrée;Prix unitaire\r\n\r\n') };
    await selecteur(page).setInputFiles(fichier);
    expect(await attendreMessage(page, /aucune donnée/)).toBe('Le fichier CSV ne contient aucune donnée à importer.');
    await page.getByRole('button', { name: 'Fermer le message' }).click();
    await selecteur(page).setInputFiles(fichier);
    expect(await attendreMessage(page, /aucune donnée/)).toBe('Le fichier CSV ne contient aucune donnée à importer.');
    await page.close();
  });
});

// Household money in Chromium against the real program: the month selector, the month's budget with
// its chart and table, the signed phone footer, the badges, a staff payment and the two PDFs.
import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { analyser } from './accessibilite';
import { commande, pageDeverrouillee, preparerBanc } from './programme';

const banc = preparerBanc();

const deux = (n: number) => String(n).padStart(2, '0');
const jour = (d: Date) => `${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${d.getFullYear()}`;
const MOIS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];
const maintenant = new Date();
const aujourdhui = jour(maintenant);
const ceMois = `${MOIS[maintenant.getMonth()]} ${maintenant.getFullYear()}`;
const dansUnMois = jour(new Date(maintenant.getFullYear(), maintenant.getMonth() + 1, 28));
const hier = jour(new Date(maintenant.getFullYear(), maintenant.getMonth(), maintenant.getDate() - 1));

const texte = (chemin: string) => execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' });
const sansEspaces = (t: string) => t.replace(/[\s\u00a0\u202f]+/g, ' ');

async function mouvements() {
  const lignes = [
    ['Salaire de papa', 'Entrée', 'Revenus du foyer', 2_500_000, 'Validé', aujourdhui],
    ['Marché du mois', 'Sortie', 'Ration & Marché', 600_000, 'Payé', aujourdhui],
    ['Frais de scolarité', 'Sortie', 'Scolarité & Santé', 180_000, 'En attente', dansUnMois],
    ['Facture eau', 'Sortie', 'Eau / LCDE', 45_000, 'À payer', dansUnMois],
    ['Charges en retard', 'Sortie', 'Loyer / Charges', 90_000, 'À payer', hier],
  ] as const;
  for (const [designation, type_mouvement, categorie_foyer, montant_mvt, statut, date_echeance] of lignes) {
    await commande(banc.programme, 'enregistrer', {
      table: 'budget_foyer',
      enregistrement: {
        designation, type_mouvement, categorie_foyer, montant_mvt, statut, date_echeance, date_mvt: aujourdhui,
        reference_mvt: `CAI-${designation.length}`, mode_paiement: 'M-Pesa',
      },
    });
  }
}

async function ouvrirModule(page: Page, nom: string) {
  await page.getByRole('button', { name: 'Accueil' }).first().click().catch(() => undefined);
  await page.locator('.tavrim-acces', { hasText: nom }).click();
  await page.locator('.tavrim-selecteur-mois').waitFor();
}

async function theme(page: Page, voulu: 'clair' | 'sombre') {
  if ((await page.evaluate(() => document.documentElement.dataset.theme)) === voulu) return;
  // The theme button sits in the desktop header: a phone page widens for the click.
  const taille = page.viewportSize()!;
  if (taille.width < 640) await page.setViewportSize({ width: 1280, height: taille.height });
  await page.getByRole('button', { name: 'Changer de thème' }).first().click();
  await page.waitForFunction((t) => document.documentElement.dataset.theme === t, voulu);
  // Buttons ease into their new background (0.12 s) while their text turns at once: read the
  // colours once they have settled.
  await page.waitForFunction(() => document.getAnimations().length === 0);
  if (taille.width < 640) await page.setViewportSize(taille);
}

/** The list's rows are drawn as they come into view: bring the table there first. */
async function lignesListe(page: Page): Promise<number> {
  await page.locator('.tavrim-liste').scrollIntoViewIfNeeded();
  return page.locator('.tavrim-liste tbody tr[data-id]').count();
}

async function pdfEnregistre(page: Page): Promise<string> {
  const info = page.locator('.tavrim-carte-info span').filter({ hasText: /^Fichier enregistré dans\u00a0: / });
  await info.waitFor({ timeout: 60_000 });
  const [, chemin] = /^Fichier enregistré dans\u00a0: (.+\.pdf)/.exec((await info.textContent())!)!;
  return chemin;
}

describe('household money', () => {
  it('budget at 1280 px: month selector, chart with its table, badges, Bilan du mois; axe clean in both themes', async () => {
    await mouvements();
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 900 } });
    await ouvrirModule(page, 'Budget');
    const mois = page.locator('.tavrim-mois-libelle');
    expect(await mois.textContent()).toBe(ceMois);
    // Only this month's five movements; the November samples are in their own month.
    await expect.poll(() => lignesListe(page), { timeout: 30_000 }).toBe(5);
    const bilan = page.locator('.tavrim-bilan-mois');
    expect(sansEspaces(await bilan.locator('.tavrim-bilan-chiffres').innerText())).toMatch(
      /Entrées 2 500 000 \S+ Dépenses payées 600 000 \S+ Dépenses à payer 315 000 \S+ Solde \+1 585 000/,
    );
    expect(await bilan.locator('svg[data-graphique=postes] rect.tavrim-barre-sortie').count()).toBe(4);
    const tableau = bilan.getByRole('table', { name: `Totaux par poste — ${ceMois}` });
    expect(await tableau.locator('tbody tr').count()).toBe(5);
    for (const t of ['clair', 'sombre'] as const) {
      await theme(page, t);
      expect(await analyser(page, `budget ${t}`)).toEqual([]);
    }

    // The unpaid bill is orange, the one past its due date red, the stored status unchanged.
    await page.locator('.tavrim-liste tbody tr', { hasText: 'Facture eau' }).getByRole('button', { name: 'Ouvrir' }).click();
    const badge = page.locator('.tavrim-fiche-tete .tavrim-badge');
    expect(await badge.textContent()).toBe('À payer');
    expect(await badge.getAttribute('class')).toContain('tavrim-badge-orange');
    await page.getByRole('button', { name: 'Fermer', exact: true }).first().click();
    await page.locator('.tavrim-liste tbody tr', { hasText: 'Charges en retard' }).getByRole('button', { name: 'Ouvrir' }).click();
    expect(await badge.textContent()).toBe('En retard');
    expect(await badge.getAttribute('class')).toContain('tavrim-badge-rouge');
    await page.getByRole('button', { name: 'Fermer', exact: true }).first().click();

    await page.getByRole('button', { name: 'Bilan du mois' }).click();
    const bilanPdf = sansEspaces(texte(await pdfEnregistre(page)));
    expect(bilanPdf).toContain(`BILAN DU MOIS — ${ceMois.toUpperCase()}`);
    expect(bilanPdf).toContain('Revenus du foyer');
    expect(bilanPdf).toMatch(/TOTAL \(5\) 2 500 000 \S+ 600 000 \S+ 315 000 \S+ Solde \+1 585 000/);

    await page.getByRole('button', { name: 'Mois précédent' }).click();
    expect(await mois.textContent()).not.toBe(ceMois);
    await page.getByRole('button', { name: 'Tous', exact: true }).click();
    expect(await mois.textContent()).toBe('Tous les mois');
    await expect.poll(() => lignesListe(page), { timeout: 30_000 }).toBe(8);
    await page.close();
  }, 180_000);

  it('budget at 360 px: the footer gives income, spending and the net, never cut; the chart fits; axe clean in both themes', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 360, height: 740 } });
    await ouvrirModule(page, 'Budget');
    // The month chosen on the other page was kept by that page only: this one opens on this month.
    expect(await page.locator('.tavrim-mois-libelle').textContent()).toBe(ceMois);
    const pied = page.locator('.tavrim-ligne-total');
    await expect.poll(() => pied.count(), { timeout: 30_000 }).toBe(3);
    const lignes = (await pied.allInnerTexts()).map(sansEspaces);
    expect(lignes[0]).toMatch(/Entrées \(1\) \+2 500 000/);
    expect(lignes[1]).toMatch(/Sorties \(4\) -915 000/);
    expect(lignes[2]).toMatch(/Solde \(5\) \+1 585 000/);
    const coupees = await pied.locator('td').evaluateAll((tds) =>
      tds.filter((td) => td.scrollWidth > td.clientWidth + 1 || td.textContent!.includes('…')).map((td) => td.textContent),
    );
    expect(coupees).toEqual([]);
    await page.locator('.tavrim-bilan-mois > summary').click();
    const svg = page.locator('svg[data-graphique=postes]');
    await svg.waitFor();
    expect((await svg.boundingBox())!.width).toBeLessThanOrEqual(360);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    for (const t of ['clair', 'sombre'] as const) {
      await theme(page, t);
      expect(await analyser(page, `budget téléphone ${t}`)).toEqual([]);
    }
    await theme(page, 'clair');
    await page.close();
  }, 180_000);

  it('records a staff advance with its budget spending and saves the Reçu de salaire', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 900 } });
    await ouvrirModule(page, 'Personnel');
    await page.getByRole('button', { name: 'Tous', exact: true }).click();
    await page.locator('.tavrim-liste tbody tr', { hasText: 'Prisca Mabiala' }).getByRole('button', { name: 'Ouvrir' }).click();
    const historique = page.getByRole('region', { name: 'Historique de paie' });
    expect(sansEspaces(await historique.locator('tbody tr').first().innerText())).toMatch(/Novembre 2026\s+95 000 \S+\s+0 \S+\s+65 000 \S+\s+30 000/);

    await historique.getByRole('button', { name: 'Enregistrer un paiement' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Enregistrer un paiement' });
    await dialogue.getByLabel(/^Montant/).fill('30000');
    await dialogue.getByLabel('Date du paiement').fill(aujourdhui);
    await dialogue.getByLabel('Mode de paiement').selectOption('M-Pesa');
    await dialogue.getByLabel(/Avance sur salaire/).check();
    expect(await dialogue.getByLabel('Ajouter au budget').isChecked()).toBe(true);
    await dialogue.getByRole('button', { name: 'Enregistrer le paiement' }).click();
    await page.locator('.tavrim-carte-info span', { hasText: /^Avance enregistrée\u00a0: 30 000 \S+ le .+ \(ajouté au budget\)\.$/ }).waitFor();
    // The advance is deducted from next month's pay.
    expect(await historique.locator('tbody tr').count()).toBeGreaterThanOrEqual(2);
    expect(sansEspaces(await historique.locator('tbody tr').first().innerText())).toMatch(/95 000 \S+\s+30 000 \S+\s+0 \S+\s+65 000/);

    await historique.getByRole('button', { name: 'Reçu de salaire — Novembre 2026' }).click();
    const recu = sansEspaces(texte(await pdfEnregistre(page)));
    expect(recu).toContain('REÇU DE SALAIRE — NOVEMBRE 2026');
    expect(recu).toContain('Prisca Mabiala');
    expect(recu).toMatch(/Reste à payer 30 000/);
    // The text as poppler reads it back, spaces made plain.
    expect(recu).toContain("L'employé(e) : Prisca Mabiala");
    expect(recu).toContain('Signature et cachet');

    // The spending is in the budget once, journalled by the core.
    const budget = await commande<{ designation: string; montant_mvt: number }[]>(banc.programme, 'lire_table', { table: 'budget_foyer' });
    expect(budget.filter((b) => b.designation.startsWith('Avance sur salaire — Prisca Mabiala'))).toHaveLength(1);
    const journal = await commande<{ action: string }[]>(banc.programme, 'journal_recents', { n: 5 });
    expect(journal.map((e) => e.action)).toContain('PAIEMENT_SALAIRE');
    await page.close();
  }, 180_000);
});

// The training course in Chromium against the real program: training records kept apart from the
// real ones, the evaluation, certificates and the diploma.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { analyser } from './accessibilite';
import { commande, pageDeverrouillee, preparerBanc } from './programme';

const banc = preparerBanc();

const carte = (page: Page, module: string) => page.locator(`.tavrim-formation-module[data-module="${module}"]`);
const ouvrirFormation = (page: Page) =>
  page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Formation', exact: true }).click();
const lignesListe = (page: Page) => page.locator('.tavrim-tableau tbody').allTextContents();

describe('training course', () => {
  it('a training record stays out of the real list, the counts and the journal, and is counted on the training screen', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 800 } });
    const journalAvant = (await commande<unknown[]>(banc.programme, 'journal_recents', { n: 1000 })).length;
    await ouvrirFormation(page);
    await page.getByRole('heading', { name: 'Formation officielle — TAVRIM Domelia Pro' }).waitFor();
    await expect.poll(() => carte(page, 'module1').textContent()).toContain("Fiches d'entraînement créées\u00a0: 0 · Note\u00a0: À évaluer");
    expect(await carte(page, 'module1').locator('.tavrim-badge').textContent()).toBe('À commencer');

    await carte(page, 'module1').getByRole('button', { name: "S'entraîner en mode formation" }).click();
    await page.getByText('Mode formation — Données fictives isolées').waitFor();
    expect(await page.locator('.tavrim-titre-module').textContent()).toBe('Courses, provisions et stocks');
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    await page.getByLabel(/^Produit \/ Denrée/).fill('Farine de manioc (exercice)');
    await page.getByLabel(/^Seuil alerte/).fill('1');
    await page.getByLabel(/^Marché \/ Magasin/).fill('Marché Total');
    await page.getByLabel(/^Quantité stock/).fill('2');
    await page.getByLabel(/^Prix unitaire/).fill('1500');
    await page.getByLabel(/^Rayon \/ Famille/).selectOption('Céréales & Féculents');
    await page.getByLabel(/^Unité/).selectOption('Sac');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await expect.poll(() => lignesListe(page)).toEqual([expect.stringContaining('Farine de manioc (exercice)')]);

    await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
    await expect.poll(async () => (await lignesListe(page)).join()).toContain('Riz parfumé');
    expect((await lignesListe(page)).join()).not.toContain('Farine de manioc');
    // No button to train again while training; back in operational mode it is offered on the module screen.
    await page.getByRole('button', { name: "S'entraîner en mode formation" }).waitFor();

    const reelles = await commande<Record<string, number>>(banc.programme, 'compter_enregistrements', { formation: false });
    expect(reelles.provisions_stocks).toBe(3);
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Accueil' }).click();
    await expect.poll(() => page.locator('.tavrim-acces').first().locator('.tavrim-badge').textContent()).toBe('3');
    expect((await commande<unknown[]>(banc.programme, 'journal_recents', { n: 1000 })).length).toBe(journalAvant);
    const paquet = await commande<{ contenu: string }>(banc.programme, 'exporter_paquet_sync');
    expect(JSON.stringify(paquet)).not.toContain('Farine de manioc');

    await ouvrirFormation(page);
    await expect.poll(() => carte(page, 'module1').textContent()).toContain("Fiches d'entraînement créées\u00a0: 1 ·");
    // Real records added afterwards do not move the count.
    await commande(banc.programme, 'enregistrer', { table: 'provisions_stocks', enregistrement: { designation: 'Sel fin' } });
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Accueil' }).click();
    await ouvrirFormation(page);
    await expect.poll(() => carte(page, 'module1').textContent()).toContain("Fiches d'entraînement créées\u00a0: 1 ·");
    await page.close();
  }, 90_000);

  it('evaluates, unlocks a certificate saved as PDF, and the diploma draws a new reference at each opening', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 800 } });
    await ouvrirFormation(page);
    expect(await analyser(page, 'formation')).toEqual([]);

    await carte(page, 'module1').getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
    const formulaire = page.locator('form.tavrim-evaluation');
    await formulaire.getByRole('heading', { name: 'Évaluation vérifiée — Courses, provisions et stocks (notée sur 20)' }).waitFor();
    await formulaire.getByRole('radio', { name: 'Provision foyer' }).check();
    await formulaire.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await page.getByText('Répondez à l\'ensemble des 5 questions avant de valider votre évaluation.').waitFor();
    expect(await analyser(page, 'évaluation')).toEqual([]);
    for (const bonne of [
      'Code article',
      'Liste de courses et réapprovisionnement A4',
      "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
    ])
      await formulaire.getByRole('radio', { name: bonne }).check();
    await formulaire.getByRole('radio', { name: 'Attendre une connexion Internet obligatoire' }).check();
    await formulaire.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await page
      .getByText('Évaluation réussie pour « Courses, provisions et stocks »\u00a0: 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !')
      .waitFor();
    expect(await formulaire.count()).toBe(0);
    expect(await carte(page, 'module1').locator('.tavrim-badge').textContent()).toBe('Réussi');
    expect(await carte(page, 'module1').textContent()).toContain('Note\u00a0: 16/20');
    expect(await page.locator('.tavrim-formation-progression').textContent()).toContain('1 module(s) réussi(s) sur 5');

    await carte(page, 'module1').getByRole('button', { name: 'Certificat officiel' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Titre officiel TAVRIM' });
    await dialogue.getByRole('heading', { name: 'Certificat de réussite TAVRIM', exact: true }).waitFor();
    expect(await analyser(page, 'certificat')).toEqual([]);
    const reference = (await dialogue.locator('.tavrim-titre-references').textContent())!.match(/CERT-DML-MODULE1-\d{4}/)![0];
    await dialogue.getByRole('button', { name: 'Télécharger en PDF officiel' }).click();
    const info = dialogue.locator('.tavrim-titre-etat');
    await info.filter({ hasText: /^Fichier enregistré dans\u00a0: / }).waitFor({ timeout: 30_000 });
    const chemin = (await info.textContent())!.replace('Fichier enregistré dans\u00a0: ', '');
    expect(chemin.endsWith(`Certificat-TAVRIM-${reference}.pdf`)).toBe(true);
    expect(existsSync(chemin)).toBe(true);
    const texte = execFileSync('pdftotext', [chemin, '-'], { encoding: 'utf8' });
    expect(texte).toContain('CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE');
    expect(texte).toContain('Awa Mbemba');
    await page.keyboard.press('Escape');
    expect(await dialogue.count()).toBe(0);

    // The four other modules passed through the core as the form sends them; the screen reloads them.
    for (const id of ['module2', 'module3', 'module4', 'module5'])
      await commande(banc.programme, 'enregistrer_evaluation', { module_id: id, note: 20 });
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Accueil' }).click();
    await ouvrirFormation(page);
    const diplome = page.getByRole('button', { name: 'Ouvrir le diplôme officiel TAVRIM' });
    await diplome.waitFor();
    const references: string[] = [];
    for (let i = 0; i < 3; i++) {
      await diplome.click();
      await dialogue.getByRole('heading', { name: 'Diplôme officiel TAVRIM', exact: true }).waitFor();
      references.push((await dialogue.locator('.tavrim-titre-references').textContent())!.match(/DIPL-DML-\d{4}/)![0]);
      await dialogue.getByRole('button', { name: 'Fermer' }).click();
    }
    expect(new Set(references).size).toBeGreaterThan(1);

    // A phone's width: nothing sticks out, the title dialog included.
    await page.setViewportSize({ width: 360, height: 740 });
    const deborde = () => page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
    await expect.poll(deborde).toBe(false);
    await diplome.click();
    await dialogue.waitFor();
    await expect.poll(deborde).toBe(false);
    expect(await analyser(page, 'diplôme 360 px')).toEqual([]);
    await page.close();
  }, 120_000);
});

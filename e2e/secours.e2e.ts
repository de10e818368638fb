// A forgotten owner PIN: the recovery code printed on the "Fiche de secours" at set-up replaces it on the
// Lock screen, and a new code and fiche are handed over.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { analyser } from './accessibilite';
import { deverrouiller, preparerBanc } from './programme';

const banc = preparerBanc({ vide: true });

const OWNER = { identifiant: 'maman', pin: '135790' };
const CODE = /[2-9A-HJ-NP-Z]{4}(?:-[2-9A-HJ-NP-Z]{4}){4}/;

/** The fiche just saved: its path, the code it prints, and the code on screen. */
async function ficheDeSecours(page: Page): Promise<{ chemin: string; imprime: string; affiche: string }> {
  await page.getByRole('heading', { name: 'Votre code de secours' }).waitFor();
  const etat = page.getByRole('status').filter({ hasText: /^Fichier enregistré dans\u00a0: / });
  await etat.waitFor({ timeout: 30_000 });
  const [, chemin] = /^Fichier enregistré dans\u00a0: (.+\.pdf)$/.exec((await etat.textContent())!)!;
  expect(existsSync(chemin)).toBe(true);
  const texte = execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' });
  expect(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' })).toMatch(/Page size:\s+595\.28 x 841\.89/);
  expect(texte).toContain('FICHE DE SECOURS');
  expect(texte).toContain('Famille Essai'); // the household's header band
  expect(texte).toMatch(/A4 Portrait · Page 1 sur 1/);
  const imprime = CODE.exec(texte)?.[0] ?? '';
  const affiche = (await page.locator('.tavrim-code-secours-affiche').textContent()) ?? '';
  return { chemin, imprime, affiche };
}

describe('Code PIN oublié ?', () => {
  it('the code printed at set-up sets a new PIN, a new fiche is handed over, and the old code is dead', async () => {
    const page = await banc.navigateur.newPage({ viewport: { width: 1366, height: 768 } });
    page.on('pageerror', (e) => {
      throw e;
    });
    await page.goto(banc.programme.adresse);
    await page.getByLabel('Identifiant du Propriétaire *').fill(OWNER.identifiant);
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(OWNER.pin);
    await page.getByLabel('Confirmer le code PIN').fill(OWNER.pin);
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByLabel('Nom de votre structure').fill('Famille Essai');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();

    const premiere = await ficheDeSecours(page);
    expect(premiere.imprime).toMatch(CODE);
    expect(premiere.affiche).toBe(premiere.imprime);
    expect(await analyser(page, 'code de secours')).toEqual([]);
    // The fiche opens in the A4 viewer.
    await page.getByRole('button', { name: 'Aperçu de la fiche de secours' }).click();
    await page.getByRole('dialog').getByText(premiere.imprime).first().waitFor();
    await page.getByRole('button', { name: 'Fermer le visualiseur documentaire' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'J’ai conservé mon code — Continuer' }).click();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();

    // The PIN is forgotten: the printed code, typed in lower case with spaces, and a new PIN twice.
    await page.getByRole('button', { name: 'Code PIN oublié ?' }).click();
    expect(await analyser(page, 'code PIN oublié')).toEqual([]);
    await page.getByLabel('Code de secours *').fill(premiere.imprime.toLowerCase().replaceAll('-', ' '));
    await page.getByLabel('Nouveau code PIN (6 chiffres) *').fill('246802');
    await page.getByLabel('Confirmer le nouveau code PIN *').fill('246803');
    await page.getByRole('button', { name: 'Remplacer mon code PIN' }).click();
    await page.getByRole('alert').filter({ hasText: 'Les deux codes PIN ne correspondent pas.' }).waitFor();
    await page.getByLabel('Confirmer le nouveau code PIN *').fill('246802');
    await page.getByRole('button', { name: 'Remplacer mon code PIN' }).click();

    const seconde = await ficheDeSecours(page);
    expect(seconde.imprime).toMatch(CODE);
    expect(seconde.imprime).not.toBe(premiere.imprime);
    expect(seconde.chemin).not.toBe(premiere.chemin);
    await page.getByRole('button', { name: 'J’ai conservé mon code — Continuer' }).click();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();

    // The new PIN unlocks, the old one no longer does, and the used code is dead.
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await page.getByLabel('Code PIN (6 chiffres) *').fill(OWNER.pin);
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByRole('alert').filter({ hasText: 'Code PIN incorrect. Veuillez réessayer.' }).waitFor();
    await page.getByRole('button', { name: 'Code PIN oublié ?' }).click();
    await page.getByLabel('Code de secours *').fill(premiere.imprime);
    await page.getByLabel('Nouveau code PIN (6 chiffres) *').fill('111111');
    await page.getByLabel('Confirmer le nouveau code PIN *').fill('111111');
    await page.getByRole('button', { name: 'Remplacer mon code PIN' }).click();
    await page.getByRole('alert').filter({ hasText: 'Code de secours incorrect.' }).waitFor();
    await page.getByRole('button', { name: 'Retour' }).click();
    await deverrouiller(page, { identifiant: OWNER.identifiant, pin: '246802' });

    // The journal tells the PIN was replaced.
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Audit' }).click();
    await page.locator('.tavrim-journal tbody tr', { hasText: 'REINITIALISATION_PIN' }).waitFor();
    await page.close();
  }, 120_000);
});

// The daily backup against the real program: turned on from the settings screen, its first file in
// the chosen folder and opened by the ordinary restore; then, the next day with the stick taken out,
// the failure on the owner's dashboard as soon as the program starts.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { analyser } from './accessibilite';
import { commande, creerProprietaire, demarrerProgramme, lancerChromium, pageDeverrouillee, type Programme } from './programme';

const PHRASE = 'Pluie de mars 2026';
const dossierProgramme = mkdtempSync(join(tmpdir(), 'domelia-auto-'));
const cle = join(dossierProgramme, 'Clé USB', 'Sauvegardes');
let programme: Programme;
let navigateur: Browser;

beforeAll(async () => {
  mkdirSync(cle, { recursive: true });
  programme = await demarrerProgramme({ dossier: dossierProgramme });
  navigateur = await lancerChromium();
  await creerProprietaire(programme);
});
afterAll(async () => {
  await navigateur?.close();
  await programme?.arreter();
  rmSync(dossierProgramme, { recursive: true, force: true });
});

describe('daily backup', () => {
  it('is turned on in the settings, writes its first file at once, and that file restores with the passphrase', async () => {
    const page = await pageDeverrouillee(navigateur, programme, { viewport: { width: 1280, height: 900 } });
    await page.getByRole('button', { name: 'Paramètres' }).first().click();
    await page.getByLabel('Dossier des sauvegardes *').fill(cle);
    await page.locator('#tavrim-sauvegarde-auto-phrase').fill(PHRASE);
    await page.getByLabel('Confirmer la phrase secrète').fill(PHRASE + '!');
    await page.getByRole('button', { name: 'Activer la sauvegarde automatique' }).click();
    await page.getByText('Les deux phrases ne correspondent pas.').waitFor();
    expect(readdirSync(cle)).toEqual([]);

    await page.getByLabel('Confirmer la phrase secrète').fill(PHRASE);
    await page.getByRole('button', { name: 'Activer la sauvegarde automatique' }).click();
    await page.getByText(/^Sauvegarde automatique activée : dml-sauvegarde-auto-\d{4}-\d\d-\d\d\.tavrim\.json est enregistré\.$/).waitFor();
    const fichiers = readdirSync(cle);
    expect(fichiers).toHaveLength(1);
    expect(fichiers[0]).toMatch(/^dml-sauvegarde-auto-\d{4}-\d\d-\d\d\.tavrim\.json$/);
    expect(await analyser(page, 'paramètres, sauvegarde automatique active')).toEqual([]);

    const contenu = readFileSync(join(cle, fichiers[0]), 'utf8');
    expect(contenu).not.toContain(PHRASE);
    const r = await commande<{ tables: number }>(programme, 'restaurer_sauvegarde', { contenu, phrase: PHRASE });
    expect(r.tables).toBe(5);
    await page.close();
  });

  it('reports on the dashboard, at the next start, a day whose backup found no folder', async () => {
    await programme.arreter();
    // The next day: the day of the last backup moved back, and the stick taken out.
    const base = join(dossierProgramme, 'donnees', 'tavrim_com_tavrim_domelia.sqlite3');
    execFileSync('sqlite3', [
      base,
      "UPDATE meta SET valeur = json_set(valeur, '$.derniere.jour', '2000-01-01') WHERE cle = 'sauvegarde_automatique'",
    ]);
    rmSync(join(dossierProgramme, 'Clé USB'), { recursive: true });
    programme = await demarrerProgramme({ dossier: dossierProgramme });

    const page = await pageDeverrouillee(navigateur, programme, { viewport: { width: 1280, height: 900 } });
    const alerte = page.getByTestId('alerte-sauvegarde-auto');
    await alerte.waitFor();
    expect(await alerte.textContent()).toContain(`Le dossier « ${cle} » est introuvable`);
    expect(await analyser(page, 'tableau de bord, sauvegarde en échec')).toEqual([]);
    await page.close();
  });
});

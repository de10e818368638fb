// The owner's exchanges against the real program: the backup read back by Node's own crypto, and a sync
// package carried to a second data folder and back, with three conflicts settled one by one.
import { createDecipheriv, pbkdf2Sync } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commande, creerProprietaire, demarrerProgramme, pageDeverrouillee, preparerBanc, type Programme } from './programme';

const banc = preparerBanc();
let second: Programme;

beforeAll(async () => {
  second = await demarrerProgramme();
  await creerProprietaire(second);
});
afterAll(async () => {
  await second?.arreter();
});

async function ecranEquipe(p: Programme): Promise<Page> {
  const page = await pageDeverrouillee(banc.navigateur, p, { viewport: { width: 1280, height: 900 } });
  await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Équipe' }).click();
  return page;
}

const ligneMessage = (page: Page) => page.getByTestId('message-equipe');

/** Closes the line's last message, so that waiting for the next one cannot match the previous one. */
async function viderMessage(page: Page): Promise<void> {
  const ligne = ligneMessage(page);
  if ((await ligne.count()) === 0) return;
  await page.locator('.tavrim-carte-info', { has: ligne }).getByRole('button', { name: 'Fermer' }).click();
  await ligne.waitFor({ state: 'detached' });
}

/** Exports the package from the Team screen and gives the path of the file written. */
async function exporterPaquet(page: Page): Promise<{ chemin: string; message: string }> {
  await viderMessage(page);
  await page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).click();
  await ligneMessage(page).filter({ hasText: 'Paquet de synchronisation exporté' }).waitFor();
  const message = (await ligneMessage(page).textContent()) ?? '';
  const chemin = message.split('Fichier enregistré dans\u00a0: ')[1];
  return { chemin, message };
}

async function importerPaquet(page: Page, chemin: string): Promise<string> {
  await viderMessage(page);
  const choix = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Importer paquet sync (.json)' }).click();
  await (await choix).setFiles(chemin);
  await ligneMessage(page).filter({ hasText: 'Synchronisation :' }).waitFor();
  return (await ligneMessage(page).textContent()) ?? '';
}

describe('encrypted backup', () => {
  it('is the documented format: PBKDF2-SHA-256 then AES-256-GCM with the tag appended, read by Node', async () => {
    const phrase = 'Mangue mûre 2026';
    const f = await commande<{ nom_fichier: string; contenu: string }>(banc.programme, 'exporter_sauvegarde', { phrase });
    expect(f.nom_fichier).toMatch(/^dml-sauvegarde-\d+\.tavrim\.json$/);
    const fichier = JSON.parse(f.contenu);
    const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), Buffer.from(fichier.sel), fichier.iterations, 32, 'sha256');
    const donnees = Buffer.from(fichier.donnees);
    const dechiffreur = createDecipheriv('aes-256-gcm', cle, Buffer.from(fichier.iv));
    dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
    const clair = Buffer.concat([dechiffreur.update(donnees.subarray(0, donnees.length - 16)), dechiffreur.final()]);
    const contenu = JSON.parse(clair.toString('utf8'));
    expect(Object.keys(contenu)).toEqual([
      'application', 'exporte_le', 'structure',
      'provisions_stocks', 'menus_repas', 'taches_menage', 'personnel_maison', 'budget_foyer',
    ]);
    expect(contenu.structure.nomOrganisme).toBe('Famille Essai');
    const stockes = await commande<unknown[]>(banc.programme, 'lire_table', { table: 'menus_repas' });
    expect(contenu.menus_repas).toEqual(stockes);
  });

  it('refuses a short passphrase and two differing ones in the settings dialog, then restores with the right one', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 900 } });
    await page.getByRole('button', { name: 'Paramètres' }).first().click();
    await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
    await dialogue.getByLabel('Phrase secrète *').fill('abcde');
    await dialogue.getByLabel('Confirmer la phrase secrète').fill('abcde');
    await dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
    await dialogue.getByText('La phrase secrète doit contenir au moins 6 caractères.').waitFor();
    await dialogue.getByLabel('Phrase secrète *').fill('abcdef');
    await dialogue.getByLabel('Confirmer la phrase secrète').fill('abcdeg');
    await dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
    await dialogue.getByRole('alert').filter({ hasText: 'Les deux phrases ne correspondent pas.' }).waitFor();
    expect(await page.getByText(/^Sauvegarde chiffrée AES-256-GCM créée\./).count()).toBe(0);
    await dialogue.getByLabel('Confirmer la phrase secrète').fill('abcdef');
    await dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
    const info = page.getByText(/^Sauvegarde chiffrée AES-256-GCM créée\. Fichier enregistré dans\u00a0: /);
    await info.waitFor();
    const chemin = ((await info.textContent()) ?? '').split('Fichier enregistré dans\u00a0: ')[1];
    expect(readFileSync(chemin, 'utf8')).toContain('"sel": [\n    ');
    // The refused attempts wrote nothing: this is the folder's only backup.
    expect(readdirSync(dirname(chemin)).filter((n) => n.startsWith('dml-sauvegarde-'))).toHaveLength(1);

    const choix = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Restaurer sauvegarde' }).click();
    await (await choix).setFiles(chemin);
    await dialogue.getByRole('heading', { name: 'Restaurer une sauvegarde chiffrée' }).waitFor();
    await dialogue.getByLabel('Phrase secrète *').fill('abcdeg');
    await dialogue.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
    await dialogue.getByText('Phrase secrète incorrecte ou fichier de sauvegarde invalide.').waitFor();
    await dialogue.getByLabel('Phrase secrète *').fill('abcdef');
    await dialogue.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
    await page.getByText(/^Sauvegarde restaurée : 5 module\(s\), \d+ fiche\(s\)\.$/).waitFor();
    await expect.poll(() => dialogue.count()).toBe(0);
    await page.close();
  });
});

describe('sync package', () => {
  it('moves the records to a second data folder, settles three conflicts one by one, and goes back without conflict', async () => {
    const pageA = await ecranEquipe(banc.programme);
    const premier = await exporterPaquet(pageA);
    expect(premier.message).toMatch(/^Paquet de synchronisation exporté \(incluant 0 suppression\(s\)\)\. Fichier enregistré dans\u00a0: .*sync-dml-\d+\.json$/);
    const menus = await commande<Record<string, unknown>[]>(banc.programme, 'lire_table', { table: 'menus_repas' });

    const pageB = await ecranEquipe(second);
    expect(await importerPaquet(pageB, premier.chemin)).toMatch(
      /^Synchronisation : \d+ ajouté\(s\), 0 mis à jour, 0 supprimé\(s\), 0 conflit\(s\) à arbitrer\.$/,
    );
    expect(await commande(second, 'lire_table', { table: 'menus_repas' })).toEqual(menus);

    // The same three menus changed on both sides from the same version.
    const ids = menus.slice(0, 3).map((m) => m.id as string);
    for (const [p, plat] of [[banc.programme, 'Poulet DG'], [second, 'Ndolé']] as const)
      for (const id of ids) await commande(p, 'enregistrer', { table: 'menus_repas', enregistrement: { id, plat_principal: plat } });

    const seconds = await exporterPaquet(pageA);
    await importerPaquet(pageB, seconds.chemin);
    const dialogue = pageB.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    const titre = dialogue.getByRole('heading');
    await expect.poll(() => titre.textContent()).toBe('Conflit de synchronisation (3 restants)');
    await dialogue.getByText('Conflit paquet local (.json)').waitFor();
    const differe = dialogue.locator('tr.tavrim-conflit-differe');
    expect(await differe.count()).toBe(1);
    expect(await differe.locator('td').allTextContents()).toEqual(['Plat principal', 'Ndolé', 'Poulet DG']);

    await dialogue.getByRole('button', { name: 'Garder ma version locale' }).click();
    await expect.poll(() => titre.textContent()).toBe('Conflit de synchronisation (2 restants)');
    await dialogue.getByRole('button', { name: 'Prendre la version distante' }).click();
    await expect.poll(() => titre.textContent()).toBe('Conflit de synchronisation (1 restant)');
    await dialogue.getByRole('button', { name: 'Garder ma version locale' }).click();
    await dialogue.waitFor({ state: 'detached' });
    expect(await ligneMessage(pageB).textContent()).toBe(`Conflit résolu sur ${ids[2].slice(0, 10)} (version locale conservée).`);

    // Back to the first folder: the kept versions are above both, so they replace without conflict.
    const retour = await exporterPaquet(pageB);
    expect(await importerPaquet(pageA, retour.chemin)).toBe(
      'Synchronisation : 0 ajouté(s), 3 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.',
    );
    const plats = await Promise.all(
      ids.map((id) => commande<Record<string, unknown>>(banc.programme, 'lire_enregistrement', { table: 'menus_repas', id })),
    );
    expect(plats.map((m) => [m.plat_principal, m.version_enregistrement])).toEqual([
      ['Ndolé', 3], ['Poulet DG', 3], ['Ndolé', 3],
    ]);
    await pageA.close();
    await pageB.close();
  });
});

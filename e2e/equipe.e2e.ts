// The Team screen's collaborators against the real program: a collaborator created by keyboard, its
// invitation (code, exact link, message, a QR code a real reader decodes back to the link), the code
// verified, the account revoked and re-activated, the screen at 360 px, and an axe scan.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commande, pageDeverrouillee, preparerBanc } from './programme';
import { analyser } from './accessibilite';

const banc = preparerBanc();

async function ecranEquipe(taille: { width: number; height: number }): Promise<Page> {
  const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: taille });
  if (taille.width < 640) {
    await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Plus' }).click();
    await page.locator('.tavrim-panneau-plus').getByRole('button', { name: 'Équipe & Wi-Fi' }).click();
  } else {
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Équipe' }).click();
  }
  await page.getByRole('heading', { name: 'Créer un collaborateur & générer son invitation (15 min)' }).waitFor();
  return page;
}

const ligneMessage = (page: Page) => page.getByTestId('message-equipe');
async function message(page: Page, attendu: string | RegExp): Promise<void> {
  await ligneMessage(page).filter({ hasText: attendu }).waitFor();
}

/** Local "HH:MM" as this computer shows it, the program's zone (it runs without TZ). */
function heureLocale(ms: number): string {
  const tz = process.env.TZ;
  delete process.env.TZ;
  const texte = new Date(ms).toTimeString().slice(0, 5);
  if (tz !== undefined) process.env.TZ = tz;
  return texte;
}

describe('collaborators and invitations', () => {
  it('creates by keyboard, shows the invitation and its QR code, verifies, revokes and re-activates', async () => {
    const page = await ecranEquipe({ width: 1280, height: 900 });
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(banc.programme.adresse).origin });
    // The country's prefix comes with the household profile, read after the screen shows.
    await expect.poll(() => page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 ');
    expect(await page.getByLabel('Nom Wi-Fi').inputValue()).toBe('Wi-Fi Équipe');
    expect(await page.getByLabel('Rôle').inputValue()).toBe('operateur');

    await page.getByLabel(/^Nom complet/).focus();
    await page.keyboard.type('Kofi Mensah');
    await page.keyboard.press('Tab');
    await page.keyboard.type('Kofi.M');
    await page.keyboard.press('Tab');
    await page.keyboard.type('baobab7');
    await page.keyboard.press('Tab');
    await page.keyboard.type('13x5790');
    expect(await page.getByLabel(/^PIN \(6 chiffres\)/).inputValue()).toBe('135790');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('End');
    await page.keyboard.type('06 123 45 67');
    await page.keyboard.press('Enter');
    await message(page, /^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/);

    // The secrets and names are emptied; the number and the Wi-Fi name stay.
    expect(await page.getByLabel(/^Nom complet/).inputValue()).toBe('');
    expect(await page.getByLabel(/^PIN/).inputValue()).toBe('');
    expect(await page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 06 123 45 67');

    const [invitation] = await commande<Record<string, string & number>[]>(banc.programme, 'lire_meta', { cle: 'invitations_equipe' });
    const code = invitation.code;
    const lien = `${new URL(banc.programme.adresse).origin}/rejoindre-equipe?invite=${code}`;
    expect(invitation.lien_local).toBe(lien);
    const bloc = page.getByRole('group', { name: `Invitation ${code}` });
    expect(await bloc.locator('.tavrim-code-invitation').textContent()).toBe(code);
    expect(await bloc.locator('.tavrim-lien-invitation').textContent()).toBe(lien);
    const texte = (await bloc.locator('.tavrim-message-invitation').textContent()) ?? '';
    const lignes = texte.split('\n');
    expect(lignes).toHaveLength(18);
    expect(lignes[2]).toBe('Bonjour *Kofi Mensah*,');
    expect(lignes[10]).toBe(lien);
    expect(lignes[12]).toBe(`Valable jusqu'à *${heureLocale(invitation.expire_le_ms)}*, soit 15 minutes après sa génération.`);
    expect(lignes[17]).toBe('Si votre invitation a expiré, demandez-en une nouvelle à Awa Mbemba.');
    // Kept by the core: a new visit of the screen shows the same invitation.
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Accueil', exact: true }).click();
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Équipe' }).click();
    await bloc.waitFor();

    const qr = bloc.getByRole('img', { name: `QR Code invitation ${code}` });
    await qr.waitFor();
    expect(await qr.boundingBox()).toMatchObject({ width: 176, height: 176 });
    expect(await bloc.locator('figcaption').textContent()).toBe('Scanner pour rejoindre');
    const image = join(mkdtempSync(join(tmpdir(), 'domelia-qr-')), 'qr.png');
    writeFileSync(image, await bloc.locator('.tavrim-qr-cadre').screenshot());
    expect(execFileSync('zbarimg', ['--raw', '-q', '-Sbinary', image]).toString().replace(/\n$/, '')).toBe(lien);

    await bloc.getByRole('button', { name: 'Copier le lien' }).click();
    await message(page, "Lien d'invitation exact copié dans le presse-papiers.");
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(lien);
    await bloc.getByRole('button', { name: "Copier l'invitation" }).click();
    await message(page, "Message d'invitation copié dans le presse-papiers.");
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(texte);

    // The table: the owner as master, the new account to personalise.
    const ligne = page.locator('.tavrim-comptes-equipe tbody tr', { hasText: 'kofi.m' });
    expect(await ligne.locator('td').allTextContents()).toEqual(['kofi.m', 'Kofi Mensah', 'Opérateur', 'Tous', 'À personnaliser', 'Actif', 'Inviter (15 min)RévoquerModules']);
    const maitre = page.locator('.tavrim-comptes-equipe tbody tr', { hasText: 'proprietaire' });
    expect((await maitre.locator('td').allTextContents()).slice(3)).toEqual(['Tous', '—', 'Actif', 'Maître']);
    expect(await maitre.getByRole('button').count()).toBe(0);

    // Verification of the code read out, then again.
    const champCode = page.getByLabel("Code d'invitation à vérifier");
    await champCode.fill('12');
    await page.getByRole('button', { name: "Valider l'invitation" }).click();
    await message(page, "Saisissez le code d'invitation à 6 chiffres.");
    await champCode.fill(code);
    await champCode.press('Enter');
    await message(page, `Invitation ${code} vérifiée et validée pour Kofi Mensah (kofi.m). Ce collaborateur peut se connecter.`);
    expect(await champCode.inputValue()).toBe('');
    await champCode.fill(code);
    await page.getByRole('button', { name: "Valider l'invitation" }).click();
    await message(page, 'Cette invitation a déjà été utilisée.');

    await ligne.getByRole('button', { name: /^Révoquer/ }).click();
    await message(page, 'Accès de kofi.m révoqué immédiatement.');
    await ligne.getByText('Révoqué', { exact: true }).waitFor();
    expect(await ligne.getByRole('button').allTextContents()).toEqual(['Réactiver', 'Modules']);
    await ligne.getByRole('button', { name: /^Réactiver/ }).click();
    await message(page, 'Compte kofi.m réactivé.');
    await ligne.getByText('Actif', { exact: true }).waitFor();
    await ligne.getByRole('button', { name: /^Inviter \(15 min\)/ }).click();
    await message(page, /^Nouvelle invitation 15 minutes générée pour Kofi Mensah : code \d{6}\.$/);

    const actions = (await commande<{ action: string; cible: string }[]>(banc.programme, 'journal_recents', { n: 4 })).map((e) => `${e.action} ${e.cible}`);
    expect(actions).toEqual(['REACTIVATION_COLLAB kofi.m', 'REVOCATION_COLLAB kofi.m', `INVITATION_VALIDEE ${code}`, 'AJOUT_COLLABORATEUR kofi.m']);
    expect(await analyser(page, 'équipe')).toEqual([]);
    await page.close();
  });

  it('at 360 px the screen stays inside its width, the table included, with nothing serious for axe', async () => {
    const page = await ecranEquipe({ width: 360, height: 740 });
    await page.locator('.tavrim-comptes-equipe tbody tr', { hasText: 'kofi.m' }).waitFor();
    await page.getByRole('group', { name: /^Invitation \d{6}$/ }).waitFor();
    const mesures = await page.evaluate(() => {
      const boutons = [...document.querySelectorAll('.tavrim-comptes-equipe button, .tavrim-collaborateurs button')].map((b) => b.getBoundingClientRect().right);
      return {
        page: document.documentElement.scrollWidth,
        table: document.querySelector('.tavrim-comptes-equipe')!.getBoundingClientRect().right,
        boutons: Math.max(...boutons),
      };
    });
    expect(mesures.page).toBeLessThanOrEqual(360);
    expect(mesures.table).toBeLessThanOrEqual(360);
    expect(mesures.boutons).toBeLessThanOrEqual(360);
    for (const nom of ['Exporter paquet sync (.json)', 'Importer paquet sync (.json)']) await page.getByRole('button', { name: nom }).waitFor();
    expect(await analyser(page, 'équipe 360 px')).toEqual([]);
    await page.close();
  });
});

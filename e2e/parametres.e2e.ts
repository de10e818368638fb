// The settings screen in Chromium against the real program: the currency of a country everywhere,
// an imported signature, the owner-only screen, and each account's own theme.
import { deflateSync } from 'node:zlib';
import { beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { commande, deverrouiller, preparerBanc, reponseCommande } from './programme';
import { ajouterCollaborateur } from './comptes';
import { analyser } from './accessibilite';

const banc = preparerBanc();
const GERANT = { identifiant: 'gerant', pin: '111111' };

// One browser profile, as on the household's PC: the themes live in its local storage.
let profil: BrowserContext;
async function pageEn(compte?: { identifiant: string; pin: string }, viewport = { width: 1280, height: 900 }): Promise<Page> {
  profil ??= await banc.navigateur.newContext({ viewport });
  const page = await profil.newPage();
  await page.setViewportSize(viewport);
  page.on('pageerror', (e) => {
    throw e;
  });
  await page.goto(banc.programme.adresse);
  await deverrouiller(page, compte);
  return page;
}

async function ouvrirParametres(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Paramètres' }).first().click();
  await page.getByRole('heading', { name: 'Identité de votre entreprise et documents A4' }).waitFor();
}
const message = (page: Page) => page.locator('.tavrim-carte-info span');

/** A real 2 x 1 PNG (red, then transparent), built here so that its bytes are what they claim. */
function petitPng(): Buffer {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (b: Buffer) => {
    let c = 0xffffffff;
    for (const o of b) c = crcTable[(c ^ o) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const bloc = (type: string, donnees: Buffer) => {
    const corps = Buffer.concat([Buffer.from(type, 'ascii'), donnees]);
    const taille = Buffer.alloc(4);
    taille.writeUInt32BE(donnees.length);
    const somme = Buffer.alloc(4);
    somme.writeUInt32BE(crc(corps));
    return Buffer.concat([taille, corps, somme]);
  };
  const entete = Buffer.alloc(13);
  entete.writeUInt32BE(2, 0);
  entete.writeUInt32BE(1, 4);
  entete.set([8, 6, 0, 0, 0], 8);
  const pixels = Buffer.from([0, 255, 0, 0, 255, 0, 0, 0, 0]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    bloc('IHDR', entete),
    bloc('IDAT', deflateSync(pixels)),
    bloc('IEND', Buffer.alloc(0)),
  ]);
}

describe('settings', () => {
  beforeAll(() => {
    ajouterCollaborateur(banc.programme, { identifiant: GERANT.identifiant, nom_complet: 'Gérant Koffi', role: 'gestionnaire', pin: GERANT.pin });
  });

  it('moves the household to the DRC: CDF in the list, an indicator and the WhatsApp summary, and a journal entry', async () => {
    const page = await pageEn();
    await ouvrirParametres(page);
    await page.getByLabel('Pays & devise').selectOption('CD');
    expect(await page.getByLabel('Mentions en-tête A4').inputValue()).toBe('République démocratique du Congo\nDevise\u00a0: CDF (CDF)');
    await page.getByLabel('Entreprise *').fill('Famille Ilunga');
    await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
    await message(page).filter({ hasText: 'Identité et préférences documentaires enregistrées.' }).waitFor();
    const [entree] = await commande<{ action: string; cible: string; details: string }[]>(banc.programme, 'journal_recents', { n: 1 });
    expect([entree.action, entree.cible, entree.details]).toEqual(['MAJ_PARAMETRES', 'structure', 'Famille Ilunga']);

    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Budget', exact: false }).first().click();
    // The sample movement is of November: the list opens on the current month.
    await page.locator('.tavrim-selecteur-mois').getByRole('button', { name: 'Tous', exact: true }).click();
    const ligne = page.locator('.tavrim-tableau tbody tr', { hasText: 'BUD-DML-402' });
    await ligne.waitFor();
    expect(await ligne.textContent()).toContain('45 000 CDF');
    const indicateurs = await page.locator('.tavrim-indicateurs').textContent();
    expect(indicateurs).toContain('CDF');
    expect(indicateurs).not.toContain('FCFA');

    const envoi = page.waitForRequest((r) => r.url().endsWith('/api/hote/ouvrir_url_externe'));
    await ligne.getByRole('button', { name: 'Ouvrir' }).click();
    await page.locator('.tavrim-fiche').getByRole('button', { name: /WhatsApp/ }).click();
    const lien = new URL(JSON.parse((await envoi).postData() ?? '{}').url);
    const texte = decodeURIComponent(lien.searchParams.get('text') ?? '');
    expect(texte).toContain('*Famille Ilunga');
    expect(texte).toContain('45 000 CDF');
    expect(texte).not.toContain('FCFA');
    // A budget movement has no number of its own: the user picks the contact in WhatsApp.
    expect(`${lien.origin}${lien.pathname}`).toBe('https://wa.me/');
    await page.getByText(/choisissez le contact dans WhatsApp/).waitFor();
    await page.close();
  });

  it("sends a staff summary to the staff member's own number, completed with the household's code, and a record without number to nobody chosen in advance", async () => {
    // The household is in the DRC since the previous test: +243.
    for (const [nom_complet, telephone] of [['Jonas Mbuyi', '081 234 5678'], ['Aline Tshala', '']]) {
      await commande(banc.programme, 'enregistrer', {
        table: 'personnel_maison',
        enregistrement: { code_agent: `AGT-${nom_complet.slice(0, 3).toUpperCase()}`, nom_complet, telephone, poste_maison: 'Gardien', prix_unitaire: 60000 },
      });
    }
    const page = await pageEn();
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Personnel', exact: false }).first().click();
    await page.locator('.tavrim-selecteur-mois').getByRole('button', { name: 'Tous', exact: true }).click();
    for (const [nom, numero, message] of [
      ['Jonas Mbuyi', '243812345678', "WhatsApp s'est ouvert pour Jonas Mbuyi (+243 81 234 5678)\u00a0: appuyez sur Envoyer dans WhatsApp."],
      // A sample written with its own country code keeps it.
      ['Mireille Nganga', '242065123487', "WhatsApp s'est ouvert pour Mireille Nganga (+242 06 512 34 87)\u00a0: appuyez sur Envoyer dans WhatsApp."],
      ['Aline Tshala', '', "WhatsApp s'est ouvert avec votre message\u00a0: choisissez le contact dans WhatsApp, puis appuyez sur Envoyer."],
    ]) {
      const ligne = page.locator('.tavrim-tableau tbody tr', { hasText: nom });
      await ligne.getByRole('button', { name: 'Ouvrir' }).click();
      // Checked on its way to the desktop program (which opens nothing in the tests), not opened.
      const envoi = page.waitForRequest((r) => r.url().endsWith('/api/hote/ouvrir_url_externe'));
      await page.locator('.tavrim-fiche').getByRole('button', { name: /WhatsApp/ }).click();
      const lien = new URL(JSON.parse((await envoi).postData() ?? '{}').url);
      expect(`${lien.origin}${lien.pathname}`).toBe(`https://wa.me/${numero}`);
      expect(decodeURIComponent(lien.searchParams.get('text') ?? '')).toContain(`- Nom complet\u00a0: ${nom}`);
      await page.getByText(message, { exact: true }).waitFor();
      await page.locator('.tavrim-barre-module').getByRole('button', { name: 'Retour', exact: true }).click();
      await ligne.waitFor();
    }
    await page.close();
  });

  it('imports a PNG signature into the preview, and refuses what is not an image without storing it', async () => {
    const page = await pageEn();
    await ouvrirParametres(page);
    await page.getByLabel('Importer ma signature').setInputFiles({ name: 'signature.png', mimeType: 'image/png', buffer: petitPng() });
    await message(page).filter({ hasText: 'Visuel importé et activé pour vos documents A4.' }).waitFor();
    const apercu = page.getByRole('img', { name: 'Aperçu\u00a0: signature' });
    await apercu.waitFor();
    expect(await apercu.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(2);
    expect(await page.getByLabel('Apposer ma signature').isChecked()).toBe(true);
    const stocke = await commande<Record<string, unknown>>(banc.programme, 'lire_structure');
    expect(String(stocke.signatureDataUrl)).toMatch(/^data:image\/png;base64,iVBORw0KGgo/);
    expect(stocke.apposerSignature).toBe(true);

    await page.getByLabel('Importer mon logo').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: Buffer.from('<svg/>') });
    await message(page).filter({ hasText: 'Impossible de charger ce fichier image.' }).waitFor();
    expect(await page.getByRole('img', { name: 'Aperçu\u00a0: logo' }).count()).toBe(0);
    expect(await commande<Record<string, unknown>>(banc.programme, 'lire_structure')).toEqual(stocke);

    await page.getByRole('button', { name: 'Retour au manuscrit' }).click();
    await message(page).filter({ hasText: 'Retour au manuscrit activé' }).waitFor();
    expect(await page.getByLabel('Apposer ma signature').isChecked()).toBe(false);
    expect((await commande<Record<string, unknown>>(banc.programme, 'lire_structure')).signatureDataUrl).toBe(stocke.signatureDataUrl);
    await page.close();
  });

  it('keeps the settings from a manager: no entry in the window, and the core refuses the save', async () => {
    const page = await pageEn(GERANT);
    await page.getByText('Session\u00a0: ').filter({ hasText: 'Gérant Koffi (Gestionnaire)' }).waitFor();
    expect(await page.getByRole('button', { name: 'Paramètres' }).count()).toBe(0);
    const session = await page.evaluate(() => sessionStorage.getItem('tavrim-session-id'));
    expect(session).toMatch(/^[0-9a-f]{64}$/);
    for (const [nom, args] of [['enregistrer_structure', { structure: { nomOrganisme: 'Détourné' } }], ['effacer_exemples', {}]] as const) {
      const refus = await reponseCommande(banc.programme, nom, args, session!);
      expect([refus.ok, refus.erreur]).toEqual([false, 'Votre rôle ne permet pas de modifier les paramètres.']);
    }
    expect((await commande<Record<string, unknown>>(banc.programme, 'lire_structure')).nomOrganisme).toBe('Famille Ilunga');
    await page.close();
  });

  it('applies the sliders at once, by keyboard too, and reads the other layout\'s pair when the phone layout switches', async () => {
    const page = await pageEn();
    const hauteur = () => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--tavrim-field-height'));
    await ouvrirParametres(page);
    await page.getByLabel(/^Hauteur \(44 px\)/).focus();
    await page.keyboard.press('ArrowRight');
    await page.getByText('Hauteur (45 px)').waitFor();
    expect(await hauteur()).toBe('45px');
    expect(await page.getByLabel('Exemple de libellé').evaluate((e) => e.getBoundingClientRect().height)).toBe(45);

    await page.setViewportSize({ width: 390, height: 800 });
    await page.getByText('Hauteur (40 dp)').waitFor();
    expect(await hauteur()).toBe('40px');
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.getByText('Hauteur (45 px)').waitFor();
    await page.getByRole('button', { name: 'Rétablir les valeurs par défaut' }).click();
    await page.getByText('Hauteur (44 px)').waitFor();
    expect(await hauteur()).toBe('44px');

    await page.getByRole('button', { name: 'Effacer les exemples' }).click();
    await message(page).filter({ hasText: '15 exemples supprimés (vos fiches réelles sont préservées).' }).waitFor();
    await page.getByRole('button', { name: 'Générer des exemples' }).click();
    await message(page).filter({ hasText: '15 exemples créés.' }).waitFor();
    await page.close();
  });

  it('keeps each account its own theme across a lock and an unlock', async () => {
    // Put on the page with the drawing that shows the dashboard: read as soon as it stands.
    const theme = (page: Page) => page.evaluate(() => document.documentElement.dataset.theme);
    const devient = (page: Page, t: string) =>
      page.waitForFunction((t) => document.documentElement.dataset.theme === t, t, { timeout: 5000 });
    const page = await pageEn(GERANT);
    expect(await theme(page)).toBe('clair');

    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await deverrouiller(page);
    await page.getByRole('button', { name: 'Changer de thème' }).click();
    await devient(page, 'sombre');

    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await deverrouiller(page, GERANT);
    expect(await theme(page)).toBe('clair');
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await deverrouiller(page);
    expect(await theme(page)).toBe('sombre');
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(20, 20, 23)');
    await page.close();
  });

  it.each([{ width: 1280, height: 900 }, { width: 360, height: 740 }])('is read by axe without a serious finding and fits the width (%o)', async (taille) => {
    const page = await pageEn(undefined, taille);
    if (taille.width < 640) {
      await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Plus' }).click();
      await page.getByRole('navigation', { name: 'Plus' }).getByRole('button', { name: 'Paramètres' }).click();
      await page.getByRole('heading', { name: 'Identité de votre entreprise et documents A4' }).waitFor();
      // The section tabs lead to the display card.
      await page.getByRole('navigation', { name: 'Sections des paramètres' }).getByRole('button', { name: 'Affichage' }).click();
      await page.getByRole('button', { name: 'Rétablir par défaut (40 dp / 2 dp)' }).waitFor();
    } else await ouvrirParametres(page);
    expect(await analyser(page, 'paramètres')).toEqual([]);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(taille.width);
    await page.close();
  });
});

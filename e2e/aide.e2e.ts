// The Help and About screens against the real program: reached from the shell by keyboard, the tab
// list driven by its keys, the general tab again at every arrival, axe-clean, and whole at 360 px.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { pageDeverrouillee, preparerBanc } from './programme';
import { analyser } from './accessibilite';

const banc = preparerBanc();
const TITRE_AIDE = 'Aide interactive hors ligne — TAVRIM Domelia Pro';

const onglets = (page: Page) => page.getByRole('tablist', { name: "Rubriques de l'aide" });
const ongletChoisi = (page: Page) => onglets(page).locator('[role="tab"][aria-selected="true"]');
const titreContexte = (page: Page) => page.locator('.tavrim-barre-contextuelle h2');

/** Presses Enter on a shell entry: the screens are reached without a pointer. */
async function entrer(page: Page, nav: string, entree: string): Promise<void> {
  await page.getByRole('navigation', { name: nav }).getByRole('button', { name: entree, exact: true }).focus();
  await page.keyboard.press('Enter');
}

/** What the About screen's pictures measure once drawn, with their alternative texts. */
const images = (page: Page) =>
  page.locator('.tavrim-apropos img').evaluateAll((imgs) =>
    (imgs as HTMLImageElement[]).map((i) => ({
      alt: i.alt,
      charge: i.complete && i.naturalWidth > 0,
      largeur: Math.round(i.getBoundingClientRect().width),
      hauteur: Math.round(i.getBoundingClientRect().height),
    })),
  );

describe('help and about', () => {
  it('drives the help tabs by keyboard, opens a module and the training, and comes back on "Prise en main"', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 900 } });
    // No colour transitions: axe reads each tab's final colours right after a key press.
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.getByRole('button', { name: 'Guide interactif' }).click();
    await page.getByRole('heading', { name: TITRE_AIDE }).waitFor();
    expect(await titreContexte(page).textContent()).toBe('Aide interactive');
    expect(await page.locator('.tavrim-aide-sous-titre').textContent()).toBe(
      'Guide pas-à-pas disponible sans Internet · Assistance WhatsApp\u00a0: +242 06 555 01 23',
    );
    expect(await onglets(page).getByRole('tab').allTextContents()).toEqual(
      ['Prise en main', 'Provisions', 'Menus', 'Ménage', 'Personnel', 'Budget'].map((t) => expect.stringContaining(t)),
    );
    expect(await ongletChoisi(page).textContent()).toContain('Prise en main');
    expect(await page.getByRole('tabpanel').locator('h4').allTextContents()).toEqual([
      '1. Travail 100 % hors ligne et données locales',
      '2. Sauvegardes chiffrées et sécurité',
    ]);
    expect(await analyser(page, 'aide, prise en main')).toEqual([]);

    // Arrows move selection and focus together; they go round at the ends.
    await ongletChoisi(page).focus();
    await page.keyboard.press('ArrowRight');
    expect(await ongletChoisi(page).textContent()).toContain('Provisions');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-selected'))).toBe('true');
    await page.getByRole('tabpanel').getByRole('heading', { name: 'Module\u00a0: Courses, provisions et stocks' }).waitFor();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    expect(await ongletChoisi(page).textContent()).toContain('Budget');
    const panneau = page.getByRole('tabpanel');
    expect(await panneau.locator('p').first().textContent()).toBe(
      'Objet géré\u00a0: Opération foyer · Document associé\u00a0: Bilan mensuel des dépenses du foyer A4.',
    );
    expect(await panneau.locator('li').count()).toBe(4);
    expect(await analyser(page, 'aide, module')).toEqual([]);

    // Tab leaves the list for the panel, then its button opens the module.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.textContent?.trim())).toBe('Ouvrir Budget mensuel et factures maison');
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: /Budget mensuel et factures maison/ }).first().waitFor();

    // Back to the help: the general tab again.
    await page.evaluate(() => window.dispatchEvent(new Event('tavrim-back')));
    await page.getByRole('heading', { name: TITRE_AIDE }).waitFor();
    expect(await ongletChoisi(page).textContent()).toContain('Prise en main');

    // Picking the help again from the sidebar while on a module tab also starts over.
    await onglets(page).getByRole('tab', { name: 'Menus' }).click();
    await entrer(page, 'Navigation principale', 'Aide');
    await page.getByRole('heading', { name: TITRE_AIDE }).waitFor();
    expect(await ongletChoisi(page).textContent()).toContain('Prise en main');

    await page.getByRole('button', { name: 'Ouvrir la Formation' }).click();
    await expect.poll(() => titreContexte(page).textContent()).toBe('Formation hors ligne');

    await entrer(page, 'Navigation principale', 'À propos');
    await page.getByRole('heading', { name: 'À propos — TAVRIM Domelia Pro' }).waitFor();
    expect(await analyser(page, 'à propos')).toEqual([]);
    await page.close();
  });

  it("at 360 px both screens come from the phone's menus, fit the width and show the publisher block", async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 360, height: 740 } });
    // From the dashboard's bottom bar to the help; the help has no bottom bar, so the header's menu to the About screen.
    await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Plus' }).click();
    await entrer(page, 'Plus', 'Aide');
    await page.getByRole('heading', { name: TITRE_AIDE }).waitFor();
    await onglets(page).getByRole('tab', { name: 'Personnel' }).click();
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    expect(await analyser(page, 'aide 360 px')).toEqual([]);

    await page.getByRole('button', { name: 'Modules', exact: true }).click();
    await entrer(page, 'Modules', 'À propos');
    await page.getByRole('heading', { name: 'À propos — TAVRIM Domelia Pro' }).waitFor();
    await expect.poll(async () => (await images(page)).every((i) => i.charge)).toBe(true);
    const vues = await images(page);
    expect(vues.map((i) => i.alt)).toEqual([
      'Logo HDR TAVRIM Domelia Pro',
      'Logo officiel TAVRIM',
      'Signature officielle du Manager TAVRIM',
      'Cachet circulaire officiel TAVRIM',
    ]);
    expect(vues[0]).toMatchObject({ largeur: 58, hauteur: 58 });
    expect(vues[1].hauteur).toBe(40);
    expect(vues[2].hauteur).toBe(82);
    expect(vues[2].largeur).toBeLessThanOrEqual(148);
    expect(vues[3]).toMatchObject({ largeur: 98, hauteur: 98 });
    // A colon never starts a line: the space before it is a no-break one.
    const texte = (await page.locator('.tavrim-apropos').innerText()).replace(/ :/g, '?').replace(/\u00a0/g, ' ');
    for (const ligne of [
      'Version publique 1.0.1',
      'Version publique : 1.0.1',
      'Assistance officielle TAVRIM (WhatsApp) : +242 06 555 01 23',
      'Portail officiel : https://www.tavrim.cg',
      'ÉDITEUR OFFICIEL',
      'POUR TAVRIM',
      'Le Manager',
      'Ghislain Mavoungou',
    ]) expect(texte).toContain(ligne);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    expect(await analyser(page, 'à propos 360 px')).toEqual([]);
    await page.close();
  });
});

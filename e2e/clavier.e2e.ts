// Keyboard, focus and readable lists in Chromium against the real program: dialogs that keep the
// focus, amount fields that replace what they show, columns that fit their content, and an axe scan.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { commande, pageDeverrouillee, preparerBanc } from './programme';
import { analyser } from './accessibilite';

const banc = preparerBanc();
type Enr = Record<string, unknown>;
type Taille = { width: number; height: number };

const BUREAU = { width: 1280, height: 800 };
const TELEPHONE = { width: 390, height: 800 };
const ETROIT = { width: 360, height: 740 };
const PROVISIONS = 'Courses, provisions et stocks';

async function ouvrir(taille: Taille, options: { tactile?: boolean } = {}): Promise<Page> {
  const contexte = { viewport: taille, hasTouch: !!options.tactile, isMobile: !!options.tactile };
  return pageDeverrouillee(banc.navigateur, banc.programme, contexte);
}

/** What has the focus: its accessible label, or its text. */
const focus = (page: Page) => page.evaluate(() => {
  const el = document.activeElement as HTMLElement | null;
  if (!el || el === document.body) return '';
  return el.getAttribute('aria-label') || (el.id && document.querySelector(`label[for="${el.id}"]`)?.textContent) || el.textContent?.trim() || el.tagName;
});

/** Presses Tab (or Shift+Tab) until the focused element's label matches. */
async function tabulerJusqua(page: Page, attendu: RegExp, arriere = false, max = 80): Promise<void> {
  for (let i = 0; i < max; i++) {
    await page.keyboard.press(arriere ? 'Shift+Tab' : 'Tab');
    if (attendu.test(await focus(page))) return;
  }
  throw new Error(`focus jamais sur ${attendu}, resté sur « ${await focus(page)} »`);
}

const dansDialogue = (page: Page) => page.evaluate(() => !!document.activeElement?.closest('[role="dialog"], [role="alertdialog"]'));

const provisions = () => commande<Enr[]>(banc.programme, 'lire_table', { table: 'provisions_stocks', selection: 'reelles' });

describe('with the keyboard only', () => {
  it('creates a record, types over an amount, and cancels a delete with Escape', async () => {
    const page = await ouvrir(BUREAU);
    await tabulerJusqua(page, new RegExp(`^${PROVISIONS}$`));
    await page.keyboard.press('Enter');
    await page.locator('.tavrim-titre-module', { hasText: PROVISIONS }).waitFor();
    await tabulerJusqua(page, /^Ajouter Provision foyer$/);
    await page.keyboard.press('Enter');

    // The form opens with the focus on the first field the user fills, past the automatic code.
    await expect.poll(() => focus(page)).toMatch(/^Produit \/ Denrée/);
    await page.keyboard.type('Riz parfumé clavier');
    expect(await page.getByLabel(/^Code article/).inputValue()).toMatch(/^ART-\d{4}-\d{4}$/);
    await tabulerJusqua(page, /^Quantité stock/);
    await page.keyboard.type('2');
    await page.keyboard.press('Tab');
    expect(await focus(page)).toMatch(/^Seuil alerte/);
    await page.keyboard.type('1');
    await tabulerJusqua(page, /^Prix unitaire/);
    await page.keyboard.type('1250000');
    await page.keyboard.press('Tab');
    const prix = page.getByLabel(/^Prix unitaire/);
    expect(await prix.inputValue()).toBe('1 250 000');
    // Back into the amount by keyboard: what shows is selected, so typing replaces it.
    await tabulerJusqua(page, /^Prix unitaire/, true);
    await page.keyboard.type('900');
    expect(await prix.inputValue()).toBe('900');
    await expect.poll(() => page.getByLabel(/^Valeur stock/).inputValue()).toBe('1 800 FCFA');
    // A date reached by Tab is selected too: eight digits replace today's date.
    await tabulerJusqua(page, /^Dernier achat/);
    await page.keyboard.type('01122026');
    expect(await page.getByLabel(/^Dernier achat/).inputValue()).toBe('01/12/2026');
    await tabulerJusqua(page, /^Marché \/ Magasin/);
    await page.keyboard.type('Marché Total');
    await tabulerJusqua(page, /^Enregistrer$/);
    await page.keyboard.press('Enter');
    await page.getByText('Enregistrement créé avec succès.').waitFor();
    const cree = (await provisions()).find((r) => r.designation === 'Riz parfumé clavier');
    expect(cree?.prix_unitaire).toBe(900);
    expect(cree?.valeur_stock).toBe(1800);
    expect(cree?.date_achat).toBe('01/12/2026');

    // Select the new row, ask for its deletion, answer with Escape: nothing deleted, focus back.
    const ligne = page.locator(`.tavrim-tableau tbody tr[data-id="${String(cree?.id)}"]`);
    await ligne.getByRole('checkbox').focus();
    await page.keyboard.press('Space');
    await tabulerJusqua(page, /^Supprimer \(1\)$/, true);
    await page.keyboard.press('Enter');
    const confirmation = page.getByRole('alertdialog', { name: 'Confirmer la suppression' });
    await confirmation.waitFor();
    expect(await focus(page)).toBe('Annuler');
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Tab');
      expect(await dansDialogue(page)).toBe(true);
    }
    expect(await page.locator('.tavrim-barre-laterale').evaluate((el) => !!el.closest('[inert]'))).toBe(true);
    await page.keyboard.press('Escape');
    await confirmation.waitFor({ state: 'detached' });
    expect(await focus(page)).toBe('Supprimer (1)');
    expect((await provisions()).some((r) => r.id === cree?.id)).toBe(true);
    await page.close();
  });

  it('keeps the focus inside both unsaved-changes dialogs, and Escape keeps the form', async () => {
    const page = await ouvrir(BUREAU);
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: PROVISIONS }).click();
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    await expect.poll(() => focus(page)).toMatch(/^Produit \/ Denrée/);
    await page.keyboard.type('Sucre clavier');

    // Leaving the form within the module: its own dialog.
    await tabulerJusqua(page, /^Annuler$/);
    await page.keyboard.press('Enter');
    const dialogue = page.getByRole('alertdialog', { name: 'Modifications non enregistrées' });
    await dialogue.waitFor();
    expect(await focus(page)).toBe('Continuer la saisie');
    for (const touche of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
      await page.keyboard.press(touche);
      expect(await dansDialogue(page)).toBe(true);
    }
    await page.keyboard.press('Escape');
    await dialogue.waitFor({ state: 'detached' });
    expect(await page.getByLabel(/^Produit \/ Denrée/).inputValue()).toBe('Sucre clavier');
    expect(await focus(page)).toBe('Annuler');

    // Leaving the module: the shell's guard.
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Menus, repas et cuisine' }).focus();
    await page.keyboard.press('Enter');
    await dialogue.waitFor();
    expect(await focus(page)).toBe('Continuer la saisie');
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      expect(await dansDialogue(page)).toBe(true);
    }
    await page.keyboard.press('Escape');
    await dialogue.waitFor({ state: 'detached' });
    expect(await page.getByLabel(/^Produit \/ Denrée/).inputValue()).toBe('Sucre clavier');
    expect(await focus(page)).toBe('Menus, repas et cuisine');
    await page.close();
  });

  it('on a phone: the row sheet and its delete confirmation give the focus back to the row\'s button', async () => {
    const page = await ouvrir(TELEPHONE);
    await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Provisions' }).click();
    const bouton = page.locator('.tavrim-tableau tbody tr[data-id]').first().getByRole('button', { name: 'Actions de la ligne' });
    await bouton.focus();
    await page.keyboard.press('Enter');
    const feuille = page.getByRole('dialog');
    await feuille.waitFor();
    expect(await focus(page)).toBe('Ouvrir la fiche détaillée');
    await page.keyboard.press('Escape');
    await feuille.waitFor({ state: 'detached' });
    expect(await focus(page)).toBe('Actions de la ligne');

    await page.keyboard.press('Enter');
    await tabulerJusqua(page, /^Supprimer$/);
    await page.keyboard.press('Enter');
    await page.getByRole('alertdialog', { name: 'Confirmer la suppression' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('alertdialog').waitFor({ state: 'detached' });
    expect(await bouton.evaluate((b) => b === document.activeElement)).toBe(true);
    await page.close();
  });

  it('a click in an amount puts the caret where clicked; the calendar keeps and returns the focus', async () => {
    const page = await ouvrir(BUREAU);
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: PROVISIONS }).click();
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    const prix = page.getByLabel(/^Prix unitaire/);
    await prix.fill('1250000');
    await page.keyboard.press('Tab');
    // Click just after the first digit of "1 250 000": the caret lands after the "1" of "1250000".
    const boite = (await prix.boundingBox())!;
    const avant = await prix.evaluate((el: HTMLInputElement) => {
      const style = getComputedStyle(el);
      const c = document.createElement('canvas').getContext('2d')!;
      c.font = style.font;
      return parseFloat(style.paddingLeft) + parseFloat(style.borderLeftWidth) + c.measureText('1').width;
    });
    await page.mouse.click(boite.x + avant + 1, boite.y + boite.height / 2);
    await expect.poll(() => prix.inputValue()).toBe('1250000');
    expect(await prix.evaluate((el: HTMLInputElement) => [el.selectionStart, el.selectionEnd])).toEqual([1, 1]);

    const date = page.getByLabel(/^Dernier achat/);
    await date.focus();
    await page.keyboard.press('Tab');
    expect(await focus(page)).toMatch(/^Ouvrir le calendrier/);
    await page.keyboard.press('Enter');
    const calendrier = page.getByRole('dialog', { name: /^Calendrier — / });
    await calendrier.waitFor();
    expect(await page.evaluate(() => document.activeElement?.className)).toContain('tavrim-calendrier-choisi');
    for (let i = 0; i < 50; i++) await page.keyboard.press('Tab');
    expect(await dansDialogue(page)).toBe(true);
    await page.keyboard.press('Escape');
    await calendrier.waitFor({ state: 'detached' });
    expect(await focus(page)).toMatch(/^Ouvrir le calendrier/);
    // Escape went no further: the form is still open.
    expect(await page.locator('.tavrim-formulaire').count()).toBe(1);
    await page.close();
  });
});

/** Cells of the list whose text is cut: [column header, text]. */
function cellulesCoupees(page: Page, selecteur: string) {
  return page.evaluate((sel) => {
    const entetes = [...document.querySelectorAll('.tavrim-liste thead th')].map((th) => th.textContent ?? '');
    const coupees: string[][] = [];
    for (const td of document.querySelectorAll<HTMLElement>(sel)) {
      const fin = td.querySelector<HTMLElement>('.tavrim-fin-visible') ?? td;
      if (fin.scrollWidth > fin.clientWidth) coupees.push([entetes[(td as HTMLTableCellElement).cellIndex], td.textContent ?? '']);
    }
    return coupees;
  }, selecteur);
}

/** Budget and staff open on the current month: every month, for the samples of earlier ones. */
async function tousLesMois(page: Page) {
  const tous = page.locator('.tavrim-selecteur-mois').getByRole('button', { name: 'Tous', exact: true });
  if ((await tous.count()) > 0 && (await tous.getAttribute('aria-pressed')) !== 'true') await tous.click();
}

describe('list columns', () => {
  const MODULES = [
    ['Courses, provisions et stocks', 'Provisions'],
    ['Menus, repas et cuisine', 'Menus'],
    ['Ménage, entretien et routines', 'Ménage'],
    ['Personnel de maison et paie', 'Personnel'],
    ['Budget mensuel et factures maison', 'Budget'],
  ] as const;

  it('at 1280 px no code, date or amount is cut, even 15 000 000, and a cut text keeps its title; at 800 px the table stays on screen', async () => {
    await commande(banc.programme, 'enregistrer', {
      table: 'provisions_stocks',
      enregistrement: {
        designation: 'Groupe électrogène de secours pour toute la maison et le congélateur du garage',
        quantite_stock: 1, prix_unitaire: 15_000_000, lieu_achat: 'Marché Total', statut: 'Disponible',
      },
    });
    await commande(banc.programme, 'enregistrer', {
      table: 'budget_foyer', enregistrement: { designation: 'Toiture', montant_mvt: 15_000_000, date_mvt: '02/12/2026' },
    });
    const verifier = async (page: Page, largeur: number) => {
    for (const [nom, court] of MODULES) {
      await page.locator('.tavrim-barre-laterale').getByRole('button', { name: largeur > 1000 ? nom : court, exact: true }).click();
      await page.locator('.tavrim-titre-module', { hasText: nom }).waitFor();
      await tousLesMois(page);
      await page.locator('.tavrim-liste tbody tr[data-id]').first().waitFor();
      // First column (the code), amounts, dates and quantities.
      const entieres = await page.evaluate(() => {
        const ths = [...document.querySelectorAll('.tavrim-liste thead th')];
        return ths.map((th, i) => (i === 1 || th.classList.contains('tavrim-num') || /Date|Quantité|Nombre/.test(th.textContent ?? '') ? i + 1 : 0)).filter(Boolean);
      });
      const selecteur = entieres.map((n) => `.tavrim-liste tbody tr[data-id] > td:nth-child(${n})`).join(', ');
      // On a tablet the whole-fit columns may give in a little; the table still stays on screen.
      if (largeur > 1000) expect(await cellulesCoupees(page, selecteur), nom).toEqual([]);
      expect(await page.locator('.tavrim-liste').evaluate((t) => t.getBoundingClientRect().right), nom).toBeLessThanOrEqual(largeur);
    }
    };
    const tablette = await ouvrir({ width: 800, height: 900 });
    await verifier(tablette, 800);
    await tablette.close();
    const page = await ouvrir(BUREAU);
    await verifier(page, BUREAU.width);
    expect(await page.locator('.tavrim-liste td', { hasText: '15 000 000 FCFA' }).count()).toBe(1);
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: PROVISIONS }).click();
    const longue = page.locator('.tavrim-liste td', { hasText: 'Groupe électrogène' });
    expect(await longue.evaluate((td) => td.scrollWidth > td.clientWidth)).toBe(true);
    expect(await longue.getAttribute('title')).toBe('Groupe électrogène de secours pour toute la maison et le congélateur du garage');
    await page.close();
  });

  it.each([TELEPHONE, ETROIT])('on a phone (%o) every table stays inside the screen with its "⋮" whole', async (taille) => {
    const page = await ouvrir(taille);
    for (const [nom, court] of MODULES) {
      const bas = page.locator('.tavrim-barre-inferieure');
      if (await bas.getByRole('button', { name: court }).count()) await bas.getByRole('button', { name: court }).click();
      else {
        await bas.getByRole('button', { name: 'Plus' }).click();
        await page.locator('.tavrim-panneau-plus').getByRole('button', { name: nom }).click();
      }
      await page.locator('.tavrim-titre-module', { hasText: nom }).waitFor();
      await tousLesMois(page);
      await page.locator('.tavrim-liste tbody tr[data-id]').first().waitFor();
      const mesures = await page.evaluate(() => {
        const table = document.querySelector('.tavrim-liste')!.getBoundingClientRect();
        const boutons = [...document.querySelectorAll('.tavrim-colonne-actions button')].map((b) => {
          const r = b.getBoundingClientRect();
          const td = b.closest('td')!.getBoundingClientRect();
          return r.left >= td.left && r.right <= td.right;
        });
        return { droite: table.right, entiers: boutons.every(Boolean), page: document.documentElement.scrollWidth };
      });
      expect(mesures.droite, nom).toBeLessThanOrEqual(taille.width);
      expect(mesures.page, nom).toBeLessThanOrEqual(taille.width);
      expect(mesures.entiers, nom).toBe(true);
      // The first column shows each code's distinctive end (whole, or cut at its start).
      const fins = await page.evaluate(() => [...document.querySelectorAll('.tavrim-liste tbody tr[data-id] > td:nth-child(2)')].map((td) => {
        const texte = td.querySelector('bdi')!.firstChild as Text | null;
        if (!texte?.length) return true;
        const plage = document.createRange();
        plage.setStart(texte, Math.max(0, texte.length - 4));
        plage.setEnd(texte, texte.length);
        const r = plage.getBoundingClientRect();
        const cadre = td.querySelector('.tavrim-fin-visible')!.getBoundingClientRect();
        return r.left >= cadre.left - 0.5 && r.right <= cadre.right + 0.5;
      }));
      expect(fins.length, nom).toBeGreaterThan(0);
      expect(fins.every(Boolean), nom).toBe(true);
    }
    await page.close();
  });

  it('at 360 px the full table of alignment mode keeps codes and amounts whole, scrolling inside its frame', async () => {
    const page = await ouvrir(ETROIT);
    await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Provisions' }).click();
    await page.locator('.tavrim-titre-module', { hasText: PROVISIONS }).waitFor();
    await page.getByRole('button', { name: 'Outils ▾' }).click();
    await page.getByRole('button', { name: /^Alignement/ }).click();
    await page.locator('.tavrim-liste-alignement tbody tr[data-id]').first().waitFor();
    const entieres = await page.evaluate(() => [...document.querySelectorAll('.tavrim-liste thead th')]
      .map((th, i) => (i === 1 || th.classList.contains('tavrim-num') || /Quantité/.test(th.textContent ?? '') ? i + 1 : 0))
      .filter(Boolean));
    expect(entieres.length).toBeGreaterThanOrEqual(3);
    const selecteur = entieres.map((n) => `.tavrim-liste tbody tr[data-id] > td:nth-child(${n})`).join(', ');
    expect(await cellulesCoupees(page, selecteur)).toEqual([]);
    const mesures = await page.evaluate(() => {
      const cadre = document.querySelector<HTMLElement>('.tavrim-liste-cadre')!;
      return { page: document.documentElement.scrollWidth, cadre: cadre.getBoundingClientRect().right, defile: cadre.scrollWidth > cadre.clientWidth };
    });
    expect(mesures.page).toBeLessThanOrEqual(ETROIT.width);
    expect(mesures.cadre).toBeLessThanOrEqual(ETROIT.width);
    expect(mesures.defile).toBe(true);
    await page.close();
  });

  it('a phone held sideways shows at least four rows of fields in an open form', async () => {
    const page = await ouvrir({ width: 844, height: 390 }, { tactile: true });
    await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Provisions' }).click();
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    await page.locator('.tavrim-formulaire').waitFor();
    const rangees = await page.evaluate(() => {
      const hauts = new Set<number>();
      for (const champ of document.querySelectorAll('.tavrim-formulaire .tavrim-champ')) {
        const r = champ.getBoundingClientRect();
        if (r.top >= 0 && r.bottom <= window.innerHeight) hauts.add(Math.round(r.top));
      }
      return hauts.size;
    });
    expect(rangees).toBeGreaterThanOrEqual(4);
    // No focused field on a touch screen: the keyboard would cover the form.
    expect(await focus(page)).toBe('');
    await page.close();
  });
});

describe('accessibility scan', () => {
  it.each([BUREAU, TELEPHONE])('finds nothing serious on the dashboard, a list, a form and each dialog (%o)', async (taille) => {
    const page = await ouvrir(taille);
    const telephone = taille.width < 640;
    const trouvees: string[] = [];
    trouvees.push(...await analyser(page, 'tableau de bord'));
    const ouvrirModule = async (nom: string, court: string) => {
      if (telephone) await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: court }).click();
      else await page.locator('.tavrim-barre-laterale').getByRole('button', { name: nom }).click();
      await page.locator('.tavrim-titre-module', { hasText: nom }).waitFor();
      await tousLesMois(page);
      await page.locator('.tavrim-liste tbody tr[data-id]').first().waitFor();
    };
    await ouvrirModule(PROVISIONS, 'Provisions');
    trouvees.push(...await analyser(page, 'liste'));

    if (telephone) {
      await page.getByRole('button', { name: 'Actions de la ligne' }).first().click();
      await page.getByRole('dialog').waitFor();
      trouvees.push(...await analyser(page, 'feuille'));
      await page.getByRole('dialog').getByRole('button', { name: 'Supprimer' }).click();
    } else {
      await page.locator('.tavrim-liste tbody tr[data-id]').first().getByRole('checkbox').check();
      await page.getByRole('button', { name: 'Supprimer (1)' }).click();
    }
    await page.getByRole('alertdialog').waitFor();
    trouvees.push(...await analyser(page, 'suppression'));
    await page.keyboard.press('Escape');
    if (!telephone) await page.locator('.tavrim-liste tbody tr[data-id]').first().getByRole('checkbox').uncheck();

    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    await page.locator('.tavrim-formulaire').waitFor();
    trouvees.push(...await analyser(page, 'formulaire'));
    await page.getByRole('button', { name: /^Ouvrir le calendrier pour Dernier achat/ }).click();
    await page.getByRole('dialog', { name: /^Calendrier/ }).waitFor();
    trouvees.push(...await analyser(page, 'calendrier'));
    await page.keyboard.press('Escape');
    await page.getByLabel(/^Produit \/ Denrée/).fill('Axe');
    await page.locator('.tavrim-formulaire').getByRole('button', { name: 'Annuler' }).click();
    await page.getByRole('alertdialog').waitFor();
    trouvees.push(...await analyser(page, 'modifications'));
    await page.keyboard.press('Escape');
    if (!telephone) {
      await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Menus, repas et cuisine' }).click();
      await page.getByRole('alertdialog').waitFor();
      trouvees.push(...await analyser(page, 'garde'));
      await page.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
    } else {
      await page.getByRole('alertdialog').waitFor({ state: 'detached' });
      await page.locator('.tavrim-formulaire').getByRole('button', { name: 'Annuler' }).click();
      await page.getByRole('button', { name: 'Abandonner' }).click();
      await ouvrirModule('Menus, repas et cuisine', 'Menus');
    }
    await page.locator('.tavrim-titre-module', { hasText: 'Menus, repas et cuisine' }).waitFor();
    await page.getByRole('button', { name: 'Ajouter Menu / Repas' }).click();
    await page.getByRole('button', { name: /^Créer rapidement/ }).click();
    await page.getByRole('dialog', { name: /^Création rapide/ }).waitFor();
    trouvees.push(...await analyser(page, 'création rapide'));
    expect(trouvees).toEqual([]);
    await page.close();
  });
});

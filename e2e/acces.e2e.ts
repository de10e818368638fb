// First run, the Lock screen, the automatic locks and the roles, in Chromium against the real program.
import { beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { deverrouiller, preparerBanc, reponseCommande } from './programme';
import { ajouterCollaborateur } from './comptes';

const banc = preparerBanc({ vide: true });

const OWNER = { identifiant: 'Proprietaire', pin: '024680' };
const RAISON_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';

// One browser profile, as on the household's PC: local storage is shared, each page is a new window
// with its own session storage.
let profil: BrowserContext | undefined;

async function nouvellePage(horlogeAPart = false): Promise<Page> {
  const viewport = { width: 1280, height: 900 };
  profil ??= await banc.navigateur.newContext({ viewport });
  // A page whose clock the test drives gets a profile of its own (the clock is shared by a profile).
  const page = horlogeAPart ? await banc.navigateur.newPage({ viewport }) : await profil.newPage();
  page.on('pageerror', (e) => {
    throw e;
  });
  return page;
}
const tableauDeBord = (page: Page) => page.getByRole('heading', { name: /^Tableau de bord — / });
const ecranVerrou = (page: Page) => page.getByRole('button', { name: "Déverrouiller l'application" });
const session = (page: Page) => page.evaluate(() => sessionStorage.getItem('tavrim-session-id'));

let principale: Page;

describe('first run', () => {
  it('shows the assistant even with a stale session, keeps its draft without the PIN, creates nothing from two different PINs, then creates the owner', async () => {
    const page = await nouvellePage();
    await page.goto(banc.programme.adresse);
    await page.getByText("Initialisation de l'appareil maître").waitFor();
    await page.evaluate(() => {
      sessionStorage.setItem('tavrim-session-uid', 'compte-disparu');
      sessionStorage.setItem('tavrim-session-id', 'f'.repeat(64));
    });
    await page.reload();
    await page.getByText("Initialisation de l'appareil maître").waitFor();

    await page.getByLabel('Identifiant du Propriétaire *').fill(OWNER.identifiant);
    await page.getByLabel('Code PIN personnel (6 chiffres) *').pressSequentially('02a4 680');
    expect(await page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue()).toBe(OWNER.pin);
    await page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').selectOption('SN');
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByLabel('Nom de votre structure').fill('Famille Diop');
    await page.getByLabel('Nom complet du signataire').fill('Fatou Diop');
    await page.getByLabel('Fonction du signataire').fill('');
    // The draft is written after the screen renders: closing before that would lose the last field.
    await page.waitForFunction(() => localStorage.getItem('tavrim-assistant-draft-v1')?.includes('"signataireFonction":""'));
    const brouillon = await page.evaluate(() => localStorage.getItem('tavrim-assistant-draft-v1'));
    expect(brouillon).not.toContain(OWNER.pin);
    await page.close();

    // Reopened: the same step and values, an empty PIN.
    principale = await nouvellePage();
    await principale.goto(banc.programme.adresse);
    expect(await principale.getByLabel('Nom de votre structure').inputValue()).toBe('Famille Diop');
    await principale.getByRole('button', { name: 'Précédent' }).click();
    expect(await principale.getByLabel('Identifiant du Propriétaire *').inputValue()).toBe(OWNER.identifiant);
    expect(await principale.getByLabel('Pays et devise (CFA / RDC hors ligne) *').inputValue()).toBe('SN');
    expect(await principale.getByLabel('Code PIN personnel (6 chiffres) *').inputValue()).toBe('');
    await principale.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await principale.getByRole('alert').filter({ hasText: 'Le code PIN doit comporter exactement 6 chiffres.' }).waitFor();
    expect((await reponseCommande<unknown[]>(banc.programme, 'comptes_publics')).resultat).toEqual([]);

    // The PIN is asked twice: two different entries leave the store without an account.
    expect(await principale.getByLabel('Confirmer le code PIN').inputValue()).toBe('');
    await principale.getByLabel('Code PIN personnel (6 chiffres) *').fill(OWNER.pin);
    await principale.getByLabel('Confirmer le code PIN').fill('024681');
    await principale.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    const difference = principale.getByRole('alert').filter({ hasText: 'Les deux codes PIN ne correspondent pas.' });
    await difference.waitFor();
    expect(await principale.getByLabel('Confirmer le code PIN').getAttribute('aria-describedby')).toBe(await difference.getAttribute('id'));
    expect((await reponseCommande<unknown[]>(banc.programme, 'comptes_publics')).resultat).toEqual([]);
    // At 360 px both PIN fields stand one above the other, nothing wider than the screen.
    await principale.setViewportSize({ width: 360, height: 740 });
    expect(await principale.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    const [pin, confirmation] = await Promise.all([
      principale.getByLabel('Code PIN personnel (6 chiffres) *').boundingBox(),
      principale.getByLabel('Confirmer le code PIN').boundingBox(),
    ]);
    expect(confirmation!.y).toBeGreaterThan(pin!.y + pin!.height - 1);
    await principale.setViewportSize({ width: 1280, height: 900 });

    await principale.getByLabel('Confirmer le code PIN').fill(OWNER.pin);
    await principale.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    // The recovery code is shown once, its fiche saved, before the dashboard.
    await principale.getByRole('heading', { name: 'Votre code de secours' }).waitFor();
    await principale.getByRole('button', { name: 'J’ai conservé mon code — Continuer' }).click();
    await principale.getByRole('heading', { name: 'Tableau de bord — Famille Diop' }).waitFor();
    await principale.getByText('Session\u00a0: ').filter({ hasText: 'Fatou Diop (Propriétaire)' }).waitFor();
    expect(await principale.evaluate(() => localStorage.getItem('tavrim-assistant-draft-v1'))).toBeNull();
    // An empty store and the owner: the samples are offered.
    await principale.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor();

    const structure = await principale.evaluate(async () => {
      const r = await fetch('/api/local/lire_structure', {
        method: 'POST',
        headers: {
          'X-Domelia-Jeton': sessionStorage.getItem('tavrim-jeton') ?? '',
          'X-Domelia-Session': sessionStorage.getItem('tavrim-session-id') ?? '',
        },
        body: '{}',
      });
      return (await r.json()).resultat;
    });
    expect(structure).toMatchObject({
      nomOrganisme: 'Famille Diop',
      paysCode: 'SN',
      devise: 'FCFA',
      mentionsDroite: 'Sénégal\nDevise\u00a0: FCFA (XOF)',
      signataireFonction: 'Le Responsable',
    });

    // The journal screen names the owner as typed.
    await principale.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Audit' }).click();
    const ligne = principale.locator('.tavrim-journal tbody tr', { hasText: 'INITIALISATION' });
    await ligne.waitFor();
    expect(await ligne.locator('td').allTextContents()).toEqual([
      expect.stringMatching(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/),
      OWNER.identifiant,
      'INITIALISATION',
      'appareil_maitre',
      expect.stringMatching(/^[0-9a-f]{12}$/),
    ]);
    await principale.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await principale.getByText('Chaîne SHA-256 intacte (1 entrées).').waitFor();
  });
});

describe('the Lock screen', () => {
  it('stays unlocked on reload, asks a new page for the PIN, and unlocks in another letter case', async () => {
    await principale.reload();
    await tableauDeBord(principale).waitFor();

    const autre = await nouvellePage();
    await autre.goto(banc.programme.adresse);
    await ecranVerrou(autre).waitFor();
    await autre.getByText(RAISON_DEMARRAGE).waitFor();
    // One active account: a text field, filled in.
    expect(await autre.getByLabel('Compte *').inputValue()).toBe(OWNER.identifiant);
    await autre.getByLabel('Compte *').fill('PROPRIETAIRE');
    await autre.getByLabel('Code PIN (6 chiffres) *').fill('135');
    await autre.getByText('3 / 6 chiffres saisis').waitFor();
    await ecranVerrou(autre).click();
    await autre.getByRole('alert').filter({ hasText: 'Saisissez votre code PIN personnel à 6 chiffres.' }).waitFor();
    await autre.getByLabel('Code PIN (6 chiffres) *').fill('999999');
    await ecranVerrou(autre).click();
    await autre.getByRole('alert').filter({ hasText: 'Code PIN incorrect. Veuillez réessayer.' }).waitFor();
    expect(await autre.getByLabel('Code PIN (6 chiffres) *').inputValue()).toBe('');
    expect(await autre.getByLabel('Compte *').inputValue()).toBe('PROPRIETAIRE');
    await autre.getByLabel('Compte *').fill('inconnu');
    await autre.getByLabel('Code PIN (6 chiffres) *').fill(OWNER.pin);
    await ecranVerrou(autre).click();
    await autre.getByRole('alert').filter({ hasText: 'Identifiant introuvable sur cet appareil.' }).waitFor();
    await deverrouiller(autre, { identifiant: 'proprietaire', pin: OWNER.pin });

    // A hand-edited account id opens nothing, even beside a live session.
    await autre.evaluate(() => sessionStorage.setItem('tavrim-session-uid', 'un-autre-compte'));
    await autre.reload();
    await ecranVerrou(autre).waitFor();
    await autre.close();
  });

  it('locks by hand and closes the session in the core too', async () => {
    const avant = await session(principale);
    await principale.getByRole('button', { name: 'Verrouiller la session' }).click();
    await principale.getByText('Session verrouillée manuellement.').waitFor();
    expect(await session(principale)).toBeNull();
    const refus = await reponseCommande(banc.programme, 'compter_enregistrements', { formation: false }, avant!);
    expect(refus).toMatchObject({ ok: false, verrouille: true });
    await principale.reload();
    await ecranVerrou(principale).waitFor();
    await principale.close();
  });

  it('locks after 15 minutes without input, not before, and after 15 minutes in the background', async () => {
    const page = await nouvellePage(true);
    await page.clock.install();
    await page.goto(banc.programme.adresse);
    await deverrouiller(page, OWNER);
    await page.clock.runFor(14 * 60_000);
    await page.keyboard.press('Shift'); // input restarts the clock
    await page.clock.runFor(14 * 60_000);
    expect(await tableauDeBord(page).isVisible()).toBe(true);
    await page.clock.runFor(60_000 + 15_000);
    await page.getByText("Verrouillage automatique après 15 minutes d'inactivité.").waitFor();

    const cacher = (etat: 'hidden' | 'visible') =>
      page.evaluate((e) => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => e });
        document.dispatchEvent(new Event('visibilitychange'));
      }, etat);
    await deverrouiller(page, OWNER);
    // A short absence changes nothing; a long one locks on return (the clock jumps, no check runs).
    await cacher('hidden');
    await page.clock.setSystemTime((await page.evaluate(() => Date.now())) + 5 * 60_000);
    await cacher('visible');
    expect(await tableauDeBord(page).isVisible()).toBe(true);
    await cacher('hidden');
    await page.clock.setSystemTime((await page.evaluate(() => Date.now())) + 15 * 60_000);
    await cacher('visible');
    await page.getByText('Verrouillage automatique après 15 minutes en arrière-plan.').waitFor();
    await page.close();
  });
});

describe('roles', () => {
  beforeAll(() => {
    ajouterCollaborateur(banc.programme, { identifiant: 'gerant', nom_complet: 'Gérant Koffi', role: 'gestionnaire', pin: '111111' });
    ajouterCollaborateur(banc.programme, { identifiant: 'ope', nom_complet: 'Opératrice Ama', role: 'operateur', pin: '222222' });
    ajouterCollaborateur(banc.programme, { identifiant: 'lect', nom_complet: 'Lecteur Yao', role: 'lecteur', pin: '333333' });
    ajouterCollaborateur(banc.programme, { identifiant: 'parti', nom_complet: 'Ancien', role: 'operateur', pin: '444444', actif: false });
  });

  async function ouvrirEn(identifiant: string, pin: string): Promise<Page> {
    const page = await nouvellePage();
    await page.goto(banc.programme.adresse);
    // Several active accounts: a drop-down of the active ones only.
    await page.getByLabel('Compte *').locator('option').first().waitFor({ state: 'attached' });
    const options = await page.getByLabel('Compte *').locator('option').allTextContents();
    expect([...options].sort()).toEqual(
      ['Fatou Diop (Proprietaire)', 'Gérant Koffi (gerant)', 'Lecteur Yao (lect)', 'Opératrice Ama (ope)'],
    );
    await deverrouiller(page, { identifiant, pin });
    return page;
  }
  const laterale = (page: Page) => page.locator('.tavrim-barre-laterale');

  it('gives an operator writing without deletion nor administration, and names the operator in the journal', async () => {
    const page = await ouvrirEn('ope', '222222');
    await page.getByText('Session\u00a0: ').filter({ hasText: 'Opératrice Ama (Opérateur)' }).waitFor();
    expect(await page.getByRole('button', { name: 'Paramètres' }).count()).toBe(0);
    expect(await laterale(page).getByRole('button', { name: 'Audit' }).count()).toBe(0);
    expect(await laterale(page).getByRole('button', { name: 'Équipe' }).count()).toBe(0);
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor();

    await laterale(page).getByRole('button', { name: 'Courses, provisions et stocks' }).click();
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    await page.getByLabel(/^Produit \/ Denrée/).fill('Riz de la maison');
    await page.getByLabel(/^Rayon \/ Famille/).selectOption('Céréales & Féculents');
    await page.getByLabel(/^Unité/).selectOption('Sac');
    for (const [champ, valeur] of [[/^Quantité stock/, '4'], [/^Seuil alerte/, '1'], [/^Prix unitaire/, '900'], [/^Marché \/ Magasin/, 'Marché Total']] as const)
      await page.getByLabel(champ).fill(valeur);
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Enregistrement créé avec succès.').waitFor();
    const ligne = page.locator('.tavrim-tableau tbody tr', { hasText: 'Riz de la maison' });
    await ligne.waitFor();
    await ligne.locator('input[type="checkbox"]').check();
    expect(await page.getByRole('button', { name: /^Supprimer/ }).count()).toBe(0);
    await page.close();

    // The manager reads the journal and finds the operator's name on the creation.
    const gerant = await ouvrirEn('gerant', '111111');
    expect(await gerant.getByRole('button', { name: 'Paramètres' }).count()).toBe(0);
    await laterale(gerant).getByRole('button', { name: 'Audit' }).click();
    const creation = gerant.locator('.tavrim-journal tbody tr', { hasText: 'CREATION' }).first();
    await creation.waitFor();
    expect((await creation.locator('td').allTextContents())[1]).toBe('ope');
    await gerant.close();
  });

  it('gives a reader the records to read and nothing to change', async () => {
    const page = await ouvrirEn('lect', '333333');
    await page.getByText('Session\u00a0: ').filter({ hasText: 'Lecteur Yao (Lecteur)' }).waitFor();
    expect(await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).count()).toBe(0);
    await laterale(page).getByRole('button', { name: 'Courses, provisions et stocks' }).click();
    await page.locator('.tavrim-compte-module', { hasText: ' · Lecture seule' }).waitFor();
    await page.locator('.tavrim-tableau tbody tr', { hasText: 'Riz de la maison' }).waitFor();
    expect(await page.getByRole('button', { name: 'Ajouter Provision foyer' }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Modifier' }).count()).toBe(0);
    // The core refuses a write in the reader's session whatever the page shows.
    const refus = await reponseCommande(banc.programme, 'enregistrer', { table: 'provisions_stocks', enregistrement: { designation: 'x' } }, (await session(page))!);
    expect(refus).toMatchObject({ ok: false, erreur: 'Rôle Lecteur : enregistrement refusé (lecture seule).' });
    await page.close();
  });
});

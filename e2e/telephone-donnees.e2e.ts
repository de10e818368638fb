// A phone works on the household's data against the real program: the principal at 127.0.0.1 and a
// phone-sized Chromium opening the Wi-Fi address (no secure context there, as on a real phone). A
// save goes to the PC and comes back; a write without network waits in the queue and is replayed in
// order; a version conflict opens the dialog; a reader's write is refused with the host's message.
import { beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { analyser } from './accessibilite';
import { inviterCollaborateurs } from './comptes';
import { formaterMontant } from '../ui/lib/montant';
import { commande, pageDeverrouillee, preparerBanc } from './programme';
import { activerPartage, connecterParHttp, ouvrirTelephone, preparerTelephone } from './telephone';

const banc = preparerBanc();
type Enr = Record<string, unknown>;

const telephone = preparerTelephone();
let port = 0;
let principal: Page;

const COLLABORATEURS = [
  { identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', pin: '135790', code: '482913' },
  { identifiant: 'lea', nom_complet: 'Léa Mabiala', role: 'lecteur', pin: '246813', code: '731524' },
];
const seles: Record<string, string> = {};

beforeAll(async () => {
  // Accounts and invitations are in place before sharing starts, so its first copy carries them.
  Object.assign(seles, inviterCollaborateurs(banc.programme, COLLABORATEURS));
  port = await activerPartage(banc.programme);
  principal = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 900 } });
});

/** A seeded collaborator logged in over HTTP, first access done: the session token. */
function collaborateur(identifiant: string): Promise<string> {
  const c = COLLABORATEURS.find((x) => x.identifiant === identifiant)!;
  return connecterParHttp(port, { identifiant, pin: c.pin, sel_hex: seles[identifiant], code: c.code });
}

const lireEnregistrement = (id: string) => commande<Enr>(banc.programme, 'lire_enregistrement', { table: 'provisions_stocks', id });

/** The owner changes a provision on the PC (a new operation: the stored one's id would be taken as already done). */
async function modifierSurLePC(id: string, changements: Enr): Promise<void> {
  const { op_uuid: _deja, ...enregistrement } = await lireEnregistrement(id);
  await commande(banc.programme, 'enregistrer', { table: 'provisions_stocks', enregistrement: { ...enregistrement, ...changements } });
}

/** Polls until `verifier` holds. */
async function avant(delaiMs: number, verifier: () => Promise<boolean>, quoi: string): Promise<number> {
  const debut = Date.now();
  while (!(await verifier())) {
    if (Date.now() - debut > delaiMs) throw new Error(`${quoi} : pas dans les ${delaiMs} ms`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
  return Date.now() - debut;
}

async function ouvrirProvisions(page: Page): Promise<void> {
  await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Provisions' }).click();
  await page.getByRole('searchbox', { name: /^Rechercher dans/ }).waitFor();
}

async function nouvelleProvision(page: Page, designation: string): Promise<void> {
  await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
  await page.getByLabel(/^Produit \/ Denrée/).fill(designation);
  for (const [champ, valeur] of [[/^Quantité stock/, '4'], [/^Seuil alerte/, '1'], [/^Prix unitaire/, '1500'], [/^Marché \/ Magasin/, 'Marché Total']] as const)
    await page.getByLabel(champ).fill(valeur);
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
}

/** A phone row opens its detail view when tapped. */
async function ouvrirFiche(page: Page, texte: string): Promise<void> {
  await page.locator('td.tavrim-cellule-ouvrir', { hasText: texte }).first().click();
  await page.getByRole('region', { name: 'Fiche Provision foyer' }).waitFor();
}

const banniere = (page: Page) => page.getByTestId('bandeau-wifi');
const texteBanniere = async (page: Page) =>
  ((await banniere(page).getByRole('status').textContent()) ?? '').replace(/\s+/g, ' ').trim();

async function creationsParAwa(): Promise<{ cible: string; horodatage?: string }[]> {
  const journal = await commande<{ action: string; utilisateur: string; cible: string }[]>(banc.programme, 'journal_recents', { n: 80 });
  return journal.filter((e) => e.action === 'CREATION' && e.utilisateur === 'awa');
}

describe('a phone on the household data', () => {
  let contexte: BrowserContext;
  let page: Page;

  it('saves on the phone, reaches the principal, and gets the principal’s change back', async () => {
    const jeton = await collaborateur('awa');
    ({ contexte, page } = await ouvrirTelephone(telephone.navigateur, port, '/', { jeton }));

    await banniere(page).waitFor();
    expect(await texteBanniere(page)).toBe('Connecté au Wi-Fi équipe · Awa Diallo (Opérateur)');
    await page.getByTestId('carte-mode-collaborateur').filter({ hasText: 'Wi-Fi synchronisé' }).waitFor();
    // The counts are the PC's: three sample records in each of the five modules.
    await page.locator('.tavrim-chiffre', { hasText: 'Total enregistrements' }).filter({ hasText: '15' }).waitFor();
    expect(await analyser(page, 'tableau de bord du téléphone')).toEqual([]);

    await principal.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Courses, provisions et stocks' }).click();
    await ouvrirProvisions(page);
    await nouvelleProvision(page, 'Manioc de Kinkala');
    await page.getByText('Enregistrement créé avec succès.').waitFor();

    // A device write wakes the PC's pull at once; its window looks for new device writes every 2 s.
    await avant(2000, async () => (await creationsParAwa()).length === 1, 'journal du PC');
    await principal.getByText('Manioc de Kinkala').first().waitFor({ timeout: 3000 });

    // The owner renames it on the PC; the phone's open detail view follows at its next refresh.
    const id = (await creationsParAwa())[0].cible.split(':')[1];
    await ouvrirFiche(page, 'Manioc de Kinkala');
    await modifierSurLePC(id, { designation: 'Manioc de Kinkala (sac)' });
    const fiche = page.getByRole('region', { name: 'Fiche Provision foyer' });
    await fiche.getByText('Manioc de Kinkala (sac)').waitFor({ timeout: 8000 });
    await fiche.getByText('Version 2').waitFor();
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
  });

  it('queues writes while the PC is unreachable and replays them in order when it answers', async () => {
    await page.getByRole('button', { name: 'Retour', exact: true }).first().click();
    await page.getByRole('searchbox', { name: /^Rechercher dans/ }).waitFor();
    await contexte.setOffline(true);

    await nouvelleProvision(page, 'Arachides grillées');
    await page.getByText('Hors ligne\u00a0: opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.').waitFor();
    await expect.poll(() => texteBanniere(page)).toBe(
      'Hors ligne (brouillons locaux actifs) · Awa Diallo (Opérateur) · 1 opération(s) en attente',
    );
    await expect.poll(() => banniere(page).evaluate((e) => getComputedStyle(e).backgroundColor)).toBe('rgb(180, 83, 9)');
    await page.locator('td.tavrim-cellule-ouvrir', { hasText: 'Arachides grillées' }).first().waitFor();

    await nouvelleProvision(page, 'Huile de palme rouge');
    await expect.poll(() => banniere(page).getByTestId('bandeau-wifi-attente').textContent()).toBe(
      '· 2 opération(s) en attente',
    );
    // A refresh while still offline keeps both.
    await banniere(page).getByRole('button', { name: 'Synchroniser' }).click();
    await expect.poll(() => banniere(page).getByTestId('bandeau-wifi-attente').textContent()).toBe(
      '· 2 opération(s) en attente',
    );
    expect(await analyser(page, 'téléphone hors ligne')).toEqual([]);

    await contexte.setOffline(false);
    await banniere(page).filter({ hasText: 'Connecté au Wi-Fi équipe' }).waitFor({ timeout: 9000 });
    await banniere(page).getByTestId('bandeau-wifi-attente').waitFor({ state: 'detached' });
    await avant(4500, async () => (await creationsParAwa()).length === 3, 'rejeu sur le PC');
    const [huile, arachides] = await Promise.all(
      (await creationsParAwa()).slice(0, 2).map((e) => lireEnregistrement(e.cible.split(':')[1])),
    );
    // Newest first in the journal: the queue went out in the order it was made.
    expect([arachides.designation, huile.designation]).toEqual(['Arachides grillées', 'Huile de palme rouge']);
  });

  it('keeps training records on the phone', async () => {
    const tel = page;
    await tel.getByRole('button', { name: "S'entraîner en mode formation" }).click();
    await tel.getByText('Mode formation — Données fictives isolées').waitFor();
    await nouvelleProvision(tel, 'Mil d’entraînement');
    await tel.locator('td.tavrim-cellule-ouvrir', { hasText: 'Mil d’entraînement' }).first().waitFor();
    // Two exchanges later the PC still knows nothing of it.
    await new Promise((ok) => setTimeout(ok, 4500));
    const table = (selection: string) =>
      commande<Enr[]>(banc.programme, 'lire_table', { table: 'provisions_stocks', selection });
    for (const selection of ['reelles', 'formation'])
      expect((await table(selection)).some((e) => e.designation === 'Mil d’entraînement')).toBe(false);
    await tel.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
    await tel.locator('td.tavrim-cellule-ouvrir', { hasText: 'Manioc de Kinkala' }).first().waitFor();
    expect(await tel.getByText('Mil d’entraînement').count()).toBe(0);
  });

  it('opens the conflict dialog on a 409, readable at 360 px, and keeps the phone’s version when asked', async () => {
    const cible = (await commande<Enr[]>(banc.programme, 'lire_table', { table: 'provisions_stocks', selection: 'reelles' }))
      .find((e) => e.designation === 'Arachides grillées')!;
    await ouvrirFiche(page, 'Arachides grillées');
    await page.getByRole('region', { name: 'Fiche Provision foyer' }).getByRole('button', { name: 'Modifier' }).click();
    await page.getByLabel(/^Produit \/ Denrée/).fill('Arachides (téléphone)');
    await page.getByLabel(/^Prix unitaire/).fill('1 250 000');

    // Meanwhile the owner changes the same record on the PC, and the host publishes it.
    await modifierSurLePC(String(cible.id), { designation: 'Arachides (PC)', prix_unitaire: 2500000 });
    await new Promise((ok) => setTimeout(ok, 2500));
    await page.getByRole('button', { name: 'Mettre à jour', exact: true }).click();

    const dialogue = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await dialogue.waitFor();
    await dialogue.getByText('Conflit Wi-Fi (HTTP 409)').waitFor();
    const largeur = page.viewportSize()!.width;
    expect(largeur).toBe(360);

    // One block per differing field: "Ma version" above "Version reçue", both whole inside the screen.
    const bloc = async (champ: string) => {
      const section = dialogue.getByRole('region', { name: champ, exact: true });
      await section.scrollIntoViewIfNeeded();
      return section.evaluate((s) => [...s.querySelectorAll('dl > div')].map((d) => {
        const r = d.getBoundingClientRect();
        return { titre: d.querySelector('dt')!.textContent, valeur: d.querySelector('dd')!.textContent, r: { haut: r.top, bas: r.bottom, gauche: r.left, droite: r.right }, ecran: { largeur: innerWidth, hauteur: innerHeight } };
      }));
    };
    for (const [champ, local, distant] of [
      ['Produit / Denrée', 'Arachides (téléphone)', 'Arachides (PC)'],
      ['Prix unitaire', formaterMontant(1250000), formaterMontant(2500000)],
    ]) {
      const [mien, recu] = await bloc(champ);
      expect([mien.titre, mien.valeur, recu.titre, recu.valeur], champ).toEqual(['Ma version', local, 'Version reçue', distant]);
      expect(recu.r.haut, champ).toBeGreaterThanOrEqual(mien.r.bas);
      for (const { r, ecran } of [mien, recu]) {
        expect(r.gauche, champ).toBeGreaterThanOrEqual(0);
        expect(r.droite, champ).toBeLessThanOrEqual(ecran.largeur);
        expect(r.haut, champ).toBeGreaterThanOrEqual(0);
        expect(r.bas, champ).toBeLessThanOrEqual(ecran.hauteur);
      }
    }
    expect(formaterMontant(1250000)).toMatch(/^1\s250\s000 FCFA$/);

    // Both choices within the screen's width once scrolled to, with nothing to scroll sideways.
    for (const choix of ['Prendre la version distante', 'Garder ma version locale']) {
      const bouton = dialogue.getByRole('button', { name: choix });
      await bouton.scrollIntoViewIfNeeded();
      const boite = (await bouton.boundingBox())!;
      expect(boite.x, choix).toBeGreaterThanOrEqual(0);
      expect(boite.x + boite.width, choix).toBeLessThanOrEqual(largeur);
      expect(boite.y + boite.height, choix).toBeLessThanOrEqual(740);
    }
    // What could scroll sideways: the page, the dialog or any scrolling box inside it.
    const debordements = await page.evaluate(() => [document.documentElement, ...document.querySelectorAll('[role=dialog], [role=dialog] *')]
      .filter((el) => el.scrollWidth > el.clientWidth + 1 && ['auto', 'scroll'].includes(getComputedStyle(el).overflowX))
      .map((el) => `${el.tagName}.${el.className} ${el.scrollWidth} > ${el.clientWidth}`));
    expect(debordements).toEqual([]);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(largeur);
    expect(await analyser(page, 'conflit sur téléphone')).toEqual([]);

    await dialogue.getByRole('button', { name: 'Garder ma version locale' }).click();
    await dialogue.waitFor({ state: 'detached' });
    await banniere(page).getByText(/^Conflit résolu sur .{10} \(version locale conservée\)\.$/).waitFor();
    await avant(4500, async () => {
      const enr = await lireEnregistrement(String(cible.id));
      return enr.designation === 'Arachides (téléphone)' && enr.prix_unitaire === 1250000;
    }, 'version forcée sur le PC');
    await contexte.close();
  });

  it('shows the host’s refusal when a reader’s write reaches it', async () => {
    const jeton = await collaborateur('lea');
    const lecteur = await ouvrirTelephone(telephone.navigateur, port, '/', { jeton });
    // A phone whose copy of the account is behind the PC's (still "operateur" here): its write goes
    // out and the PC, which knows the reader, refuses it.
    await lecteur.page.route('**/api/wifi/snapshot**', async (route) => {
      // Node does not know the phone's name for the PC: the same request, on loopback.
      const reponse = await route.fetch({ url: route.request().url().replace('maison.local', '127.0.0.1') });
      const corps = (await reponse.json()) as { compte?: Enr };
      if (corps.compte) corps.compte = { ...corps.compte, role: 'operateur' };
      await route.fulfill({ response: reponse, json: corps });
    });
    await lecteur.page.reload();
    await banniere(lecteur.page).filter({ hasText: 'Léa Mabiala (Opérateur)' }).waitFor();
    await ouvrirProvisions(lecteur.page);
    await nouvelleProvision(lecteur.page, 'Sel de cuisine');
    await lecteur.page.getByText('Rôle Lecteur : accès strictement en lecture seule.').waitFor();
    expect(
      (await commande<Enr[]>(banc.programme, 'lire_table', { table: 'provisions_stocks', selection: 'reelles' })).some(
        (e) => e.designation === 'Sel de cuisine',
      ),
    ).toBe(false);
    expect(await analyser(lecteur.page, 'formulaire du téléphone')).toEqual([]);

    // The banner's "Déconnexion" ends the Wi-Fi session and says so on the join screen.
    await banniere(lecteur.page).getByRole('button', { name: 'Déconnexion' }).click();
    await lecteur.page.getByTestId('ecran-rejoindre-equipe').getByText("Vous avez été déconnecté de l'équipe.").waitFor();
    await lecteur.contexte.close();
  });
});

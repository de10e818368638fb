// Per-module access end to end: the owner limits an operator to Provisions, Menus and Ménage on the Team
// screen; the operator's phone then shows only those modules and receives nothing of the others over
// the Wi-Fi (every byte it was sent is searched for the staff's and the budget's records), and a write
// to the budget sent by hand is refused with the core's sentence.
import { randomBytes } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import modules from '../catalogue/modules.json';
import { analyser } from './accessibilite';
import { ajouterCollaborateur, ajouterInvitations, hacherSecret } from './comptes';
import { commande, pageDeverrouillee, preparerBanc } from './programme';
import { activerPartage, ouvrirTelephone, preparerTelephone, type Telephone } from './telephone';

const banc = preparerBanc();
const telephone = preparerTelephone();
const AWA = { identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', pin: '135790', code: '482913' };
const REFUS_BUDGET = "Accès refusé : le module « Budget mensuel et factures maison » n'est pas ouvert à votre compte.";
let principal: Page;
let port = 0;
let sel = '';
let phone: Telephone | undefined;

beforeAll(async () => {
  const { id, sel_hex } = ajouterCollaborateur(banc.programme, AWA);
  sel = sel_hex;
  ajouterInvitations(banc.programme, [{ code: AWA.code, collaborateur_id: id, identifiant: AWA.identifiant }]);
  port = await activerPartage(banc.programme);
  principal = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1366, height: 768 } });
});

afterAll(async () => {
  await phone?.contexte.close();
});

/** Join with the invitation, then the first access with a new PIN and password: the session token. */
async function connecter(): Promise<string> {
  const envoyer = async (chemin: string, corps: unknown) => {
    const r = await fetch(`http://127.0.0.1:${port}${chemin}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(corps),
    });
    return (await r.json()) as Record<string, unknown>;
  };
  const rejoint = await envoyer('/api/wifi/rejoindre', { code: AWA.code, device_label: 'Téléphone / Tablette Android' });
  if (!rejoint.ok) throw new Error(String(rejoint.erreur));
  const nouveau = randomBytes(16).toString('hex');
  const connexion = await envoyer('/api/wifi/login', {
    identifiant: AWA.identifiant,
    pin_hash_hex: hacherSecret(AWA.pin, sel),
    mot_de_passe_hash_hex: hacherSecret(`${AWA.pin}-mdp`, sel),
    code_invite: AWA.code,
    nouveau_sel_hex: nouveau,
    nouveau_pin_hash_hex: hacherSecret('975310', nouveau),
    nouveau_mdp_hash_hex: hacherSecret('manioc2026', nouveau),
    device_label: 'Téléphone / Tablette Android',
  });
  if (!connexion.ok || typeof connexion.token !== 'string') throw new Error(String(connexion.erreur));
  return connexion.token;
}

/** Texts of the staff's and the budget's sample records that would betray them in any answer. */
const SECRETS = [
  'personnel_maison',
  'budget_foyer',
  ...modules.slice(3).flatMap((m) =>
    (m.exemples as Record<string, unknown>[]).flatMap((e) =>
      [e.nom_complet, e.code_agent, e.reference_mvt, e.designation].filter((v): v is string => typeof v === 'string'),
    ),
  ),
];

describe('an operator limited to Provisions, Menus and Ménage', () => {
  it('is limited on the Team screen, and the table says so', async () => {
    await principal.getByRole('button', { name: 'Équipe', exact: true }).click();
    await principal.getByRole('button', { name: 'Modules awa' }).click();
    const boite = principal.getByRole('dialog', { name: 'Modules de awa' });
    await boite.getByLabel('Personnel de maison et paie').uncheck();
    await boite.getByLabel('Budget mensuel et factures maison').uncheck();
    expect(await analyser(principal, 'choix des modules')).toEqual([]);
    await boite.getByRole('button', { name: 'Enregistrer les modules' }).click();
    await boite.waitFor({ state: 'detached' });
    await principal.getByText('Modules de awa : Provisions, Menus, Ménage.').waitFor();
    const ligne = principal.locator('tr', { has: principal.getByText('awa', { exact: true }) });
    await expect.poll(() => ligne.locator('td[data-libelle="Modules"]').textContent()).toBe('Provisions, Menus, Ménage');
    const journal = await commande<{ action: string; cible: string }[]>(banc.programme, 'journal_recents', { n: 5 });
    expect(journal.find((e) => e.action === 'ACCES_MODULES')?.cible).toBe('awa');
  });

  it('sees only those modules on the phone and receives nothing of the others', async () => {
    const jeton = await connecter();
    const recus: Promise<string>[] = [];
    phone = await ouvrirTelephone(telephone.navigateur, port, '/', { jeton });
    const { page } = phone;
    page.on('response', (r) => {
      if (r.url().includes('/api/wifi/')) recus.push(r.text().catch(() => ''));
    });
    await page.reload();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    const rapides = page.locator('.tavrim-acces');
    await expect.poll(() => rapides.allTextContents()).toEqual(['Provisions3', 'Menus3', 'Ménage3']);
    expect(await page.locator('.tavrim-barre-inferieure button').allTextContents()).toEqual(['Provisions', 'Menus', 'Ménage', 'Plus']);
    await page.getByRole('button', { name: 'Plus' }).click();
    const plus = page.getByRole('navigation', { name: 'Plus' });
    await plus.waitFor();
    expect(await plus.textContent()).not.toMatch(/Personnel|Budget/);
    expect(await page.locator('main').textContent()).not.toMatch(/Personnel|Budget/);
    expect(await analyser(page, 'téléphone limité à trois modules')).toEqual([]);

    // Every answer the phone got from the Wi-Fi server, searched for the other modules' records.
    const corps = await Promise.all(recus);
    expect(corps.some((c) => c.includes('"tables"'))).toBe(true);
    for (const secret of SECRETS) expect(corps.filter((c) => c.includes(secret)), secret).toEqual([]);

    // A write to the budget sent by hand with the phone's own token: refused, and nothing stored.
    const r = await fetch(`http://127.0.0.1:${port}/api/wifi/mutate`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${jeton}` },
      body: JSON.stringify({ op_uuid: 'op-budget-1', type: 'upsert', table: 'budget_foyer', record: { id: 'b-awa', designation: 'Avance' } }),
    });
    expect(r.status).toBe(403);
    expect(((await r.json()) as { erreur: string }).erreur).toBe(REFUS_BUDGET);
    expect(await commande(banc.programme, 'lire_enregistrement', { table: 'budget_foyer', id: 'b-awa' })).toBeNull();
  });
});

// A phone on the household's Wi-Fi, as the end-to-end tests drive it: the owner turns sharing on, and a
// phone-sized Chromium opens the Wi-Fi server under a name that is not loopback, so its page is not a
// secure context (no Web Crypto), as on a real phone opening http://<PC address>:<port>.
import { randomBytes } from 'node:crypto';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { hacherSecret } from './comptes';
import { commande, lancerChromium, type Programme } from './programme';
import { CLE_JETON_SECONDAIRE } from '../ui/secondaire/contrat';

export const HOTE_TELEPHONE = 'maison.local';
const AGENT_ANDROID =
  'Mozilla/5.0 (Linux; Android 13; TECNO KI5q) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';

/** The phone's browser: `maison.local` reaches this machine's loopback. */
export function preparerTelephone(): { navigateur: Browser } {
  const banc = {} as { navigateur: Browser };
  beforeAll(async () => {
    banc.navigateur = await lancerChromium([`--host-resolver-rules=MAP ${HOTE_TELEPHONE} 127.0.0.1`]);
  });
  afterAll(async () => {
    await banc.navigateur?.close();
  });
  return banc;
}

/** Turns Wi-Fi sharing on (as the owner) and answers the server's port. */
export async function activerPartage(p: Programme): Promise<number> {
  const etat = () => commande<{ actif: boolean; port: number }>(p, 'etat_partage_wifi');
  if (!(await etat()).actif) await commande(p, 'basculer_partage_wifi');
  return (await etat()).port;
}

export interface Telephone {
  contexte: BrowserContext;
  page: Page;
}

/**
 * A new phone (its own storage, 360 × 740, Android) on the given page of the Wi-Fi server; `horloge`
 * installs Playwright's clock first, for the rules that count minutes; `jeton` is a session token the
 * tab holds from the start, as after a login in it.
 */
export async function ouvrirTelephone(
  navigateur: Browser,
  port: number,
  chemin = '/',
  options: { horloge?: boolean; jeton?: string } = {},
): Promise<Telephone> {
  const contexte = await navigateur.newContext({
    viewport: { width: 360, height: 740 },
    userAgent: AGENT_ANDROID,
    hasTouch: true,
  });
  if (options.jeton)
    await contexte.addInitScript(
      ([cle, jeton]) => {
        // Once per tab: a later logout must not find the token back at the next load.
        if (sessionStorage.getItem('e2e-jeton-pose')) return;
        sessionStorage.setItem(cle, jeton);
        sessionStorage.setItem('e2e-jeton-pose', '1');
      },
      [CLE_JETON_SECONDAIRE, options.jeton] as const,
    );
  const page = await contexte.newPage();
  page.on('pageerror', (e) => {
    throw e;
  });
  if (options.horloge) await page.clock.install();
  await page.goto(`http://${HOTE_TELEPHONE}:${port}${chemin}`);
  return { contexte, page };
}

export interface Acces {
  identifiant: string;
  pin: string;
  motDePasse: string;
  /** On a first access, the personal password and PIN that replace the initial ones. */
  nouveauMotDePasse?: string;
  nouveauPin?: string;
}

/** Logs in through the join screen's login tab (the invitation, when there was one, already checked). */
export async function seConnecter(page: Page, a: Acces): Promise<void> {
  const ecran = page.getByTestId('ecran-rejoindre-equipe');
  if ((await page.getByRole('heading', { name: 'Connexion collaborateur' }).count()) === 0) {
    await ecran.getByRole('tab', { name: 'Connexion directe' }).click();
  }
  const identifiant = page.getByLabel('Identifiant collaborateur *');
  if (!(await identifiant.evaluate((e) => (e as HTMLInputElement).readOnly))) await identifiant.fill(a.identifiant);
  const premier = a.nouveauPin !== undefined;
  const pin = page.getByLabel(/^Code PIN (initial|personnel) à 6 chiffres \*$/);
  await pin.fill(a.pin);
  if (premier && (await page.getByText('Premier accès — Personnalisation obligatoire').count()) === 0) {
    // A direct first login learns of the first access from the host, then shows the block.
    await page.getByRole('button', { name: "Se connecter à l'équipe" }).click();
    await page.getByText('Premier accès — Personnalisation obligatoire').waitFor();
  }
  await page.getByLabel(/^Mot de passe (initial \(remis par le Propriétaire\)|personnel) \*$/).fill(a.motDePasse);
  if (premier) {
    await page.getByLabel('Nouveau mot de passe personnel (6 caractères min.) *').fill(a.nouveauMotDePasse ?? '');
    await page.getByLabel('Confirmation du nouveau mot de passe *').fill(a.nouveauMotDePasse ?? '');
    await page.getByLabel('Nouveau PIN personnel à 6 chiffres *').fill(a.nouveauPin ?? '');
    await page.getByLabel('Confirmation du nouveau PIN *').fill(a.nouveauPin ?? '');
  }
  await ecran.getByRole('button', { name: premier ? "Enregistrer mes accès et ouvrir l'application" : "Se connecter à l'équipe" }).click();
  try {
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor({ timeout: 90_000 });
  } catch (e) {
    const refus = await ecran.getByRole('alert').textContent().catch(() => null);
    throw new Error(`connexion de ${a.identifiant} sans tableau de bord${refus ? ` : ${refus}` : ''}`, { cause: e });
  }
}

/**
 * Joins with the invitation over HTTP, then the first access with a new PIN and password (the
 * collaborator's initial ones as e2e/comptes.ts seeds them): the session token.
 */
export async function connecterParHttp(
  port: number,
  c: { identifiant: string; pin: string; sel_hex: string; code: string },
): Promise<string> {
  const envoyer = async (chemin: string, corps: unknown) => {
    const r = await fetch(`http://127.0.0.1:${port}${chemin}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(corps),
    });
    return (await r.json()) as Record<string, unknown>;
  };
  const rejoint = await envoyer('/api/wifi/rejoindre', { code: c.code, device_label: 'Téléphone / Tablette Android' });
  if (!rejoint.ok) throw new Error(String(rejoint.erreur));
  const sel = randomBytes(16).toString('hex');
  const connexion = await envoyer('/api/wifi/login', {
    identifiant: c.identifiant,
    pin_hash_hex: hacherSecret(c.pin, c.sel_hex),
    mot_de_passe_hash_hex: hacherSecret(`${c.pin}-mdp`, c.sel_hex),
    code_invite: c.code,
    nouveau_sel_hex: sel,
    nouveau_pin_hash_hex: hacherSecret('975310', sel),
    nouveau_mdp_hash_hex: hacherSecret('manioc2026', sel),
    device_label: 'Téléphone / Tablette Android',
  });
  if (!connexion.ok || typeof connexion.token !== 'string') throw new Error(String(connexion.erreur));
  return connexion.token;
}

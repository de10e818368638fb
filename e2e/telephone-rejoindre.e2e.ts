// A phone joins the household against the real program: the invitation link fills the code, the first
// access is personalised on a page without Web Crypto, the principal sees the personalised account,
// and the session ends by the padlock, by the 5-minute rules and by a revocation from the principal.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { analyser } from './accessibilite';
import { ajouterCollaborateur, ajouterInvitation } from './comptes';
import { commande, pageDeverrouillee, preparerBanc } from './programme';
import { activerPartage, ouvrirTelephone, preparerTelephone, seConnecter } from './telephone';

const banc = preparerBanc();
const telephone = preparerTelephone();

// A phone without Web Crypto hashes in JavaScript: several derivations per login on a shared machine.
const DELAI = 180_000;

// Awa's first access replaces her initial PIN and password with these.
const AWA = { identifiant: 'awa', pin: '975310', motDePasse: 'manioc2026' };

const alerte = (page: Page) => page.getByTestId('ecran-rejoindre-equipe').getByRole('alert');

async function ecranEquipe(page: Page): Promise<void> {
  await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Équipe' }).click();
  await page.getByTestId('ecran-equipe').waitFor();
}

describe('a phone joins the household', () => {
  it('fills the code from the invitation link, personalises the first access without Web Crypto, and logs out by the padlock', async () => {
    const p = banc.programme;
    const awa = ajouterCollaborateur(p, { identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', pin: '135790' });
    ajouterInvitation(p, { code: '482913', collaborateur_id: awa.id, identifiant: 'awa' });
    const port = await activerPartage(p);

    const { contexte, page } = await ouvrirTelephone(telephone.navigateur, port, '/rejoindre-equipe?invite=482913');
    const ecran = page.getByTestId('ecran-rejoindre-equipe');
    await ecran.waitFor();
    // As on a phone opening the PC's address: no secure context, so no Web Crypto.
    expect(await page.evaluate(() => [window.isSecureContext, typeof crypto.subtle])).toEqual([false, 'undefined']);
    await expect(page.getByLabel("Code d'invitation à 6 chiffres *").inputValue()).resolves.toBe('482913');
    await expect(ecran.getByRole('heading').textContent()).resolves.toBe("Rejoindre l'équipe");
    await expect(ecran.getByText(/^TAVRIM Domelia Pro · /).textContent()).resolves.toBe('TAVRIM Domelia Pro · Famille Essai');

    await ecran.getByRole('button', { name: "Valider le code d'invitation" }).click();
    await ecran
      .getByRole('status')
      .filter({
        hasText:
          'Invitation validée pour Awa Diallo. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
      })
      .waitFor();
    await expect(page.getByLabel('Identifiant collaborateur *').inputValue()).resolves.toBe('awa');
    expect(await analyser(page, 'premier accès')).toEqual([]);
    await seConnecter(page, {
      identifiant: 'awa', pin: '135790', motDePasse: '135790-mdp', nouveauMotDePasse: AWA.motDePasse, nouveauPin: AWA.pin,
    });

    // The host hands the personalised account to the principal within a cycle; its Team screen shows it.
    const fin = Date.now() + 6000;
    const personnalise = async () =>
      (await commande<{ identifiant: string; premier_acces?: boolean }[]>(p, 'comptes_publics')).find((c) => c.identifiant === 'awa')
        ?.premier_acces === false;
    while (!(await personnalise()) && Date.now() < fin) await new Promise((ok) => setTimeout(ok, 200));
    const principal = await pageDeverrouillee(banc.navigateur, p, { viewport: { width: 1280, height: 900 } });
    await ecranEquipe(principal);
    await principal.getByRole('row', { name: /^awa Awa Diallo/ }).getByText('Personnalisé').waitFor();
    await principal.close();

    // The padlock ends the Wi-Fi session.
    const cadenas = page.getByRole('button', { name: 'Déconnecter la session Wi-Fi' });
    await expect(cadenas.getAttribute('title')).resolves.toBe('Déconnexion (awa)');
    await cadenas.click();
    await alerte(page).filter({ hasText: "Vous avez été déconnecté de l'équipe." }).waitFor();
    expect(await page.evaluate(() => sessionStorage.getItem('tavrim-wifi-secondary-token'))).toBeNull();
    await contexte.close();
  }, DELAI);

  it('ends the session after 5 minutes without input, and after 5 minutes in the background', async () => {
    const port = await activerPartage(banc.programme);
    const { contexte, page } = await ouvrirTelephone(telephone.navigateur, port, '/', { horloge: true });
    await seConnecter(page, AWA);
    // The menu entry is the padlock's twin; the shell offers no administration here.
    await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Plus' }).click();
    const plus = page.getByRole('navigation', { name: 'Plus' });
    await plus.getByRole('button', { name: 'Déconnexion Wi-Fi' }).waitFor();
    expect(await plus.getByRole('button', { name: /Équipe|Audit|Paramètres/ }).count()).toBe(0);

    await page.clock.fastForward('04:30');
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await page.clock.fastForward('00:45');
    await alerte(page).filter({ hasText: "Session Wi-Fi expirée après 5 minutes d'inactivité." }).waitFor();

    await seConnecter(page, AWA);
    const visibilite = (etat: 'hidden' | 'visible') =>
      page.evaluate((e) => {
        Object.defineProperty(document, 'visibilityState', { value: e, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      }, etat);
    await visibilite('hidden');
    await page.clock.setSystemTime((await page.evaluate(() => Date.now())) + 301_000);
    await visibilite('visible');
    await alerte(page).filter({ hasText: "Session Wi-Fi fermée après 5 minutes d'inactivité." }).waitFor();
    await contexte.close();
  }, DELAI);

  it('reopens the session after a reload, and returns to the join screen with the host’s message when the principal revokes the device', async () => {
    const p = banc.programme;
    const port = await activerPartage(p);
    const { contexte, page } = await ouvrirTelephone(telephone.navigateur, port);
    await seConnecter(page, AWA);
    // A reload keeps the session of this tab: the host takes the kept token again.
    await page.reload();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();

    const principal = await pageDeverrouillee(banc.navigateur, p, { viewport: { width: 1280, height: 900 } });
    await ecranEquipe(principal);
    const ligne = principal.getByRole('row', { name: /Awa Diallo \(awa\).*Téléphone \/ Tablette Android/ });
    await ligne.getByRole('button', { name: 'Révoquer cet appareil' }).click();
    await ligne.waitFor({ state: 'detached' });
    await principal.close();

    await alerte(page).filter({ hasText: 'Session révoquée par le Propriétaire.' }).waitFor({ timeout: 10_000 });
    // The join screen, on its login tab: the account itself may log in again.
    await page.getByRole('heading', { name: 'Connexion collaborateur' }).waitFor();
    expect(await page.getByRole('tab').count()).toBe(2);
    await contexte.close();
  }, DELAI);

  it('keeps the join screen usable at 360 px and by keyboard', async () => {
    const port = await activerPartage(banc.programme);
    const { contexte, page } = await ouvrirTelephone(telephone.navigateur, port);
    const ecran = page.getByTestId('ecran-rejoindre-equipe');
    await ecran.waitFor();
    expect(await analyser(page, 'rejoindre')).toEqual([]);

    await ecran.getByRole('tab', { name: "Code d'invitation (15 min)" }).focus();
    await page.keyboard.press('ArrowRight');
    await ecran.getByRole('heading', { name: 'Connexion collaborateur' }).waitFor();
    await expect(page.evaluate(() => document.activeElement?.textContent?.trim())).resolves.toBe('Connexion directe');
    // The tabs' colours ease for a moment: the scan reads them once settled.
    await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
    expect(await analyser(page, 'connexion directe')).toEqual([]);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Tab');
    await page.keyboard.type('12a');
    await expect(page.getByLabel("Code d'invitation à 6 chiffres *").inputValue()).resolves.toBe('12');
    await page.keyboard.press('Enter');
    await alerte(page).filter({ hasText: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire." }).waitFor();
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    await contexte.close();
  }, DELAI);
});

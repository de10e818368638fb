// Local Wi-Fi sharing against the real program: the owner turns it on from the Team screen, a device
// (a plain HTTP client speaking the Wi-Fi protocol over loopback) joins with an invitation, logs in
// with its first access and writes a provision; the principal applies it within one cycle, shows the
// device, and revokes it.
import { randomBytes, randomUUID } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { ajouterCollaborateur, ajouterInvitation, hacherSecret } from './comptes';
import { analyser } from './accessibilite';
import { commande, pageDeverrouillee, preparerBanc } from './programme';

const banc = preparerBanc();

interface EtatPartage {
  actif: boolean;
  port: number;
  url_base: string;
  sessions: { poignee: string; identifiant: string; device_label: string }[];
}

/** One request of the device to the Wi-Fi server, on loopback. */
async function appareil(port: number, chemin: string, corps?: unknown, jeton?: string) {
  const reponse = await fetch(`http://127.0.0.1:${port}${chemin}`, {
    method: corps === undefined ? 'GET' : 'POST',
    headers: {
      ...(corps === undefined ? {} : { 'Content-Type': 'application/json' }),
      ...(jeton ? { Authorization: `Bearer ${jeton}` } : {}),
    },
    body: corps === undefined ? undefined : JSON.stringify(corps),
  });
  return { statut: reponse.status, corps: (await reponse.json()) as Record<string, unknown> };
}

/** Polls until `verifier` holds; a cycle runs every 2 s, so 6 s is more than one. */
async function dansUnCycle(verifier: () => Promise<boolean>): Promise<void> {
  const fin = Date.now() + 6000;
  while (!(await verifier())) {
    if (Date.now() > fin) throw new Error('pas dans le délai d’un cycle');
    await new Promise((ok) => setTimeout(ok, 200));
  }
}

async function ecranEquipe(page: Page): Promise<void> {
  await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Équipe' }).click();
  await page.getByTestId('ecran-equipe').waitFor();
}

describe('local Wi-Fi sharing', () => {
  it('applies a device write within one cycle, shows the device and revokes it', async () => {
    const p = banc.programme;
    const awa = ajouterCollaborateur(p, { identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', pin: '135790' });
    ajouterInvitation(p, { code: '482913', collaborateur_id: awa.id, identifiant: 'awa' });

    const page = await pageDeverrouillee(banc.navigateur, p, { viewport: { width: 1280, height: 900 } });
    await ecranEquipe(page);
    await expect(page.getByTestId('badge-serveur-wifi').textContent()).resolves.toBe('Serveur Wi-Fi arrêté');
    await page.getByTestId('btn-toggle-wifi').click();
    await page.getByTestId('badge-serveur-wifi').filter({ hasText: /^Actif · http:\/\// }).waitFor();
    await page.getByTestId('message-equipe').filter({ hasText: /^Partage Wi-Fi local actif sur http:\/\// }).waitFor();
    await page.getByText('Aucun collaborateur connecté pour le moment.', { exact: false }).waitFor();
    const { port } = await commande<EtatPartage>(p, 'etat_partage_wifi');

    // The device joins, reads the salt and logs in, setting its own PIN and password on first access.
    const rejoint = await appareil(port, '/api/wifi/rejoindre', { code: '482913', device_label: 'Tecno Spark' });
    expect(rejoint.corps).toMatchObject({ ok: true, identifiant: 'awa', premier_acces: true });
    const nouveauSel = randomBytes(16).toString('hex');
    const connexion = await appareil(port, '/api/wifi/login', {
      identifiant: 'awa',
      pin_hash_hex: hacherSecret('135790', awa.sel_hex),
      mot_de_passe_hash_hex: hacherSecret('135790-mdp', awa.sel_hex),
      code_invite: '482913',
      nouveau_sel_hex: nouveauSel,
      nouveau_pin_hash_hex: hacherSecret('975310', nouveauSel),
      nouveau_mdp_hash_hex: hacherSecret('manioc2026', nouveauSel),
      device_label: 'Tecno Spark',
    });
    expect(connexion.statut).toBe(200);
    const jeton = connexion.corps.token as string;

    // Its first access reaches the principal's accounts within one cycle.
    await dansUnCycle(async () => {
      const comptes = await commande<{ identifiant: string; premier_acces: boolean }[]>(p, 'comptes_publics');
      return comptes.find((c) => c.identifiant === 'awa')?.premier_acces === false;
    });

    // The principal's list is open while the device writes.
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Courses, provisions et stocks' }).click();
    const id = randomUUID();
    const ecriture = {
      op_uuid: randomUUID(),
      type: 'upsert',
      table: 'provisions_stocks',
      record: {
        id, code_article: 'WIFI-001', designation: 'Manioc du marché Wi-Fi', categorie: 'Céréales & Féculents',
        unite: 'Sac', quantite_stock: 12, seuil_alerte: 3, prix_unitaire: 900,
      },
    };
    expect((await appareil(port, '/api/wifi/mutate', ecriture, jeton)).statut).toBe(200);
    await page.getByText('Manioc du marché Wi-Fi').first().waitFor({ timeout: 6000 });
    const creations = async () =>
      (await commande<{ action: string; utilisateur: string; cible: string }[]>(p, 'journal_recents', { n: 80 })).filter(
        (e) => e.action === 'CREATION' && e.cible === `provisions_stocks:${id}`,
      );
    expect(await creations()).toEqual([expect.objectContaining({ utilisateur: 'awa' })]);

    // The same write sent again changes nothing, on the host or on the principal.
    const encore = await appareil(port, '/api/wifi/mutate', ecriture, jeton);
    expect(encore.corps).toMatchObject({ ok: true, idempotent: true });
    await new Promise((ok) => setTimeout(ok, 2500));
    expect(await creations()).toHaveLength(1);
    const stocke = await commande<{ version_enregistrement: number }>(p, 'lire_enregistrement', { table: 'provisions_stocks', id });
    expect(stocke.version_enregistrement).toBe(1);

    // The Team screen shows the device; revoking it removes its row and shuts it out.
    await ecranEquipe(page);
    const ligne = page.getByRole('row', { name: /Awa Diallo \(awa\).*Tecno Spark/ });
    await ligne.waitFor();
    await expect(ligne.getByRole('cell').nth(1).textContent()).resolves.toBe('Opérateur');
    await page.getByText('Appareils secondaires connectés (1)').waitFor();
    await ligne.getByRole('button', { name: 'Révoquer cet appareil' }).click();
    await ligne.waitFor({ state: 'detached' });
    await page
      .getByTestId('message-equipe')
      .filter({ hasText: 'Appareil « awa (Tecno Spark) » déconnecté et révoqué immédiatement.' })
      .waitFor();
    const refuse = await appareil(port, '/api/wifi/snapshot', undefined, jeton);
    expect(refuse.statut).toBe(401);
    expect(refuse.corps.erreur).toBe('Session révoquée par le Propriétaire.');
    const revocation = (await commande<{ action: string; cible: string; details: string }[]>(p, 'journal_recents', { n: 5 }))
      .find((e) => e.action === 'REVOCATION_APPAREIL_WIFI');
    expect(revocation?.cible).toBe('awa (Tecno Spark)');
    expect(revocation?.details).toHaveLength(10);
    expect(jeton.startsWith(revocation!.details)).toBe(false);

    await page.getByTestId('btn-toggle-wifi').click();
    await page.getByTestId('badge-serveur-wifi').filter({ hasText: 'Serveur Wi-Fi arrêté' }).waitFor();
    await page.close();
  });

  it('keeps the Team screen usable at 360 px and by keyboard', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 360, height: 740 } });
    await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Plus' }).click();
    await page.getByRole('navigation', { name: 'Plus' }).getByRole('button', { name: 'Équipe & Wi-Fi' }).click();
    const bouton = page.getByTestId('btn-toggle-wifi');
    await bouton.focus();
    await page.keyboard.press('Enter');
    await page.getByTestId('badge-serveur-wifi').filter({ hasText: /^Actif · / }).waitFor();
    await page.getByTestId('message-equipe').waitFor();
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    expect(await analyser(page, 'équipe')).toEqual([]);
    await bouton.focus();
    await page.keyboard.press('Enter');
    await page.getByTestId('badge-serveur-wifi').filter({ hasText: 'Serveur Wi-Fi arrêté' }).waitFor();
    await page.close();
  });
});

// A daily chore marked "Terminé" on a phone comes back on the PC for tomorrow, once, and the phone
// sees it at its next refresh: the real program, the Wi-Fi server and a phone-sized Chromium.
import { beforeAll, describe, expect, it } from 'vitest';
import { ajouterCollaborateur, ajouterInvitations } from './comptes';
import { commande, preparerBanc } from './programme';
import { activerPartage, connecterParHttp, ouvrirTelephone, preparerTelephone } from './telephone';

const banc = preparerBanc();
const telephone = preparerTelephone();
type Enr = Record<string, unknown>;

const AWA = { identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', pin: '135790', code: '482913' };
const TACHE = 'Laver la terrasse';
let port = 0;
let jeton = '';

/** A day in Brazzaville's time (the household's country, UTC+1), `decalage` days from now, DD/MM/YYYY. */
function jourBrazzaville(decalage: number): string {
  const d = new Date(Date.now() + 60 * 60_000 + decalage * 86_400_000);
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${deux(d.getUTCDate())}/${deux(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
}

const taches = async () =>
  (await commande<Enr[]>(banc.programme, 'lire_table', { table: 'taches_menage', selection: 'reelles' })).filter(
    (t) => t.designation === TACHE,
  );

beforeAll(async () => {
  const { id, sel_hex } = ajouterCollaborateur(banc.programme, AWA);
  ajouterInvitations(banc.programme, [{ code: AWA.code, collaborateur_id: id, identifiant: AWA.identifiant }]);
  port = await activerPartage(banc.programme);
  jeton = await connecterParHttp(port, { ...AWA, sel_hex });
  await commande(banc.programme, 'enregistrer', {
    table: 'taches_menage',
    enregistrement: {
      reference_tache: 'TAC-2026-0042', date_prevue: jourBrazzaville(0), zone_maison: 'Cour & Terrasse', designation: TACHE,
      frequence: 'Quotidienne', priorite: 'Haute', responsable: 'Grâce Mabiala', quantite: 30, statut: 'À faire',
    },
  });
});

describe('a chore that repeats itself', () => {
  it('done on the phone, comes back on the PC for tomorrow, and on the phone at its next refresh', async () => {
    const { contexte, page } = await ouvrirTelephone(telephone.navigateur, port, '/', { jeton });
    await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Ménage' }).click();
    await page.getByRole('searchbox', { name: /^Rechercher dans/ }).waitFor();
    await page.locator('td.tavrim-cellule-ouvrir', { hasText: TACHE }).first().click();
    const fiche = page.getByRole('region', { name: 'Fiche Tâche ménagère' });
    await fiche.getByRole('button', { name: 'Modifier' }).click();
    await page.getByLabel(/^Statut tâche/).selectOption('Terminé');
    await page.getByRole('button', { name: 'Mettre à jour', exact: true }).click();
    await page.getByText('Modifications enregistrées.').waitFor();

    await expect.poll(async () => (await taches()).length, { timeout: 10_000 }).toBe(2);
    const [faite, suivante] = (await taches()).sort((a, b) => Number(a.statut === 'À faire') - Number(b.statut === 'À faire'));
    expect(faite).toMatchObject({ statut: 'Terminé', date_prevue: jourBrazzaville(0) });
    expect(suivante).toMatchObject({
      statut: 'À faire', date_prevue: jourBrazzaville(1), zone_maison: 'Cour & Terrasse', responsable: 'Grâce Mabiala',
      frequence: 'Quotidienne', version_enregistrement: 1, est_formation: false,
    });
    const journal = await commande<{ action: string; utilisateur: string; cible: string }[]>(banc.programme, 'journal_recents', { n: 20 });
    expect(journal.filter((e) => e.cible === `taches_menage:${String(suivante.id)}`).map((e) => [e.action, e.utilisateur]))
      .toEqual([['CREATION', 'awa']]);

    // The phone's list shows it after its next exchange with the PC.
    const recherche = page.getByRole('searchbox', { name: /^Rechercher dans/ });
    if (!(await recherche.isVisible())) await page.getByRole('button', { name: 'Retour', exact: true }).first().click();
    await recherche.waitFor();
    await expect.poll(() => page.locator('td.tavrim-cellule-ouvrir', { hasText: TACHE }).count(), { timeout: 12_000 }).toBe(2);

    // Two more exchanges change nothing: the "Terminé" made one occurrence.
    await new Promise((ok) => setTimeout(ok, 4500));
    expect(await taches()).toHaveLength(2);
    await contexte.close();
  });
});

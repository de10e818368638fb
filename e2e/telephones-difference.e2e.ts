// Phones refreshing by difference against the real program: after its first load (compressed) a phone
// receives only what changed since its tag, small on the wire, and merges it into its lists; writes it
// queued offline while the PC and another phone kept editing reach the PC once each, in order, and
// every screen ends with the same records.
import { beforeAll, describe, expect, it } from 'vitest';
import type { Page, Response } from 'playwright-core';
import { inviterCollaborateurs } from './comptes';
import { commande, preparerBanc } from './programme';
import { activerPartage, connecterParHttp, ouvrirTelephone, preparerTelephone, type Telephone } from './telephone';

const banc = preparerBanc();
const telephone = preparerTelephone();
type Enr = Record<string, unknown>;

const NOMBRE = 2000;
const T = 'provisions_stocks';
const COLLABORATEURS = [
  { identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', pin: '135790', code: '482913' },
  { identifiant: 'kofi', nom_complet: 'Kofi Mensah', role: 'operateur', pin: '246813', code: '731524' },
];
const seles: Record<string, string> = {};
let port = 0;

const code = (i: number) => `P${String(i).padStart(4, '0')}`;

beforeAll(async () => {
  Object.assign(seles, inviterCollaborateurs(banc.programme, COLLABORATEURS));
  // A household with some history, so a whole answer and a difference cannot be mistaken.
  const enregistrements = Array.from({ length: NOMBRE }, (_, i) => ({
    designation: `Provision ${code(i)}`, categorie: 'Céréales & Féculents', unite: 'Sac', quantite_stock: 5 + (i % 40),
    seuil_alerte: 2, prix_unitaire: 1500, lieu_achat: 'Marché Total', observations: 'Conservé au sec dans le cellier.',
  }));
  await commande(banc.programme, 'importer_enregistrements', { table: T, enregistrements });
  port = await activerPartage(banc.programme);
}, 120_000);

function collaborateur(identifiant: string): Promise<string> {
  const c = COLLABORATEURS.find((x) => x.identifiant === identifiant)!;
  return connecterParHttp(port, { identifiant, pin: c.pin, sel_hex: seles[identifiant], code: c.code });
}

const reelles = () => commande<Enr[]>(banc.programme, 'lire_table', { table: T, selection: 'reelles' });
const parDesignation = async (designation: string) => (await reelles()).filter((e) => e.designation === designation);

async function modifierSurLePC(designation: string, changements: Enr): Promise<void> {
  const [{ op_uuid: _deja, ...enregistrement }] = await parDesignation(designation);
  await commande(banc.programme, 'enregistrer', { table: T, enregistrement: { ...enregistrement, ...changements } });
}

interface Lecture {
  url: string;
  difference: boolean;
  inchange: boolean;
  octets: number;
  encodage: string;
  compte: number;
}

/** Every data read of a phone, as it went over the wire (head and body). */
function suivreLectures(page: Page): Lecture[] {
  const lectures: Lecture[] = [];
  page.on('response', (r: Response) => {
    if (!r.url().includes('/api/wifi/snapshot')) return;
    void (async () => {
      const corps = (await r.json().catch(() => ({}))) as { difference?: boolean; inchange?: boolean; tables?: Record<string, unknown[]> };
      const tailles = await r.request().sizes();
      lectures.push({
        url: r.url(),
        difference: corps.difference === true,
        inchange: corps.inchange === true,
        octets: tailles.responseHeadersSize + tailles.responseBodySize,
        encodage: (await r.headerValue('content-encoding')) ?? '',
        compte: Object.values(corps.tables ?? {}).reduce((n, l) => n + l.length, 0),
      });
    })();
  });
  return lectures;
}

async function ouvrirProvisions(page: Page): Promise<void> {
  await page.locator('.tavrim-barre-inferieure').getByRole('button', { name: 'Provisions' }).click();
  await page.getByRole('searchbox', { name: /^Rechercher dans/ }).waitFor();
}

/** How many rows of the phone's list, searched for `recherche`, show `texte`. */
async function lignes(page: Page, recherche: string, texte = recherche): Promise<number> {
  const champ = page.getByRole('searchbox', { name: /^Rechercher dans/ });
  if ((await champ.inputValue()) !== recherche) await champ.fill(recherche);
  return page.locator('tbody tr[data-id]', { hasText: texte }).count();
}

async function nouvelleProvision(page: Page, designation: string): Promise<void> {
  await page.getByRole('searchbox', { name: /^Rechercher dans/ }).fill('');
  await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
  await page.getByLabel(/^Produit \/ Denrée/).fill(designation);
  for (const [champ, valeur] of [[/^Quantité stock/, '4'], [/^Seuil alerte/, '1'], [/^Prix unitaire/, '1500'], [/^Marché \/ Magasin/, 'Marché Total']] as const)
    await page.getByLabel(champ).fill(valeur);
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
}

const banniere = (page: Page) => page.getByTestId('bandeau-wifi');

describe('phones refreshing by difference', () => {
  let awa: Telephone;
  let lecturesAwa: Lecture[];

  it('loads the household once, compressed, then receives only what changed', async () => {
    const jeton = await collaborateur('awa');
    awa = await ouvrirTelephone(telephone.navigateur, port, '/', { jeton });
    lecturesAwa = suivreLectures(awa.page);
    await banniere(awa.page).waitFor();
    await ouvrirProvisions(awa.page);
    await expect.poll(() => lecturesAwa.length, { timeout: 15_000 }).toBeGreaterThan(0);

    // The first answer is the whole household, at most a fifth of its size thanks to gzip (checked
    // softly: the differences below are checked whatever the compression).
    const [premiere] = lecturesAwa;
    expect(premiere.difference).toBe(false);
    expect(premiere.compte).toBeGreaterThanOrEqual(NOMBRE);
    expect.soft(premiere.encodage).toBe('gzip');
    const entier = await fetch(`http://127.0.0.1:${port}/api/wifi/snapshot`, {
      headers: { Authorization: `Bearer ${jeton}`, 'Accept-Encoding': 'identity' },
    });
    expect.soft(premiere.octets).toBeLessThanOrEqual((await entier.arrayBuffer()).byteLength / 5);

    // The owner renames one provision and deletes another on the PC.
    await modifierSurLePC(`Provision ${code(17)}`, { designation: `Provision ${code(17)} (PC)` });
    const [partie] = await parDesignation(`Provision ${code(18)}`);
    await commande(banc.programme, 'supprimer', { table: T, ids: [String(partie.id)] });

    await expect.poll(() => lignes(awa.page, code(17), `Provision ${code(17)} (PC)`), { timeout: 15_000 }).toBe(1);
    await expect.poll(() => lignes(awa.page, code(18)), { timeout: 15_000 }).toBe(0);
    expect(await lignes(awa.page, code(17))).toBe(1);
    const suivantes = lecturesAwa.slice(1).filter((l) => !l.inchange);
    expect(suivantes.length).toBeGreaterThan(0);
    for (const l of suivantes) {
      expect(l.difference, l.url).toBe(true);
      expect(l.octets, l.url).toBeLessThanOrEqual(8192);
    }
  });

  it('replays writes queued offline once each, in order, while the PC and another phone keep editing', async () => {
    const kofi = await ouvrirTelephone(telephone.navigateur, port, '/', { jeton: await collaborateur('kofi') });
    const lecturesKofi = suivreLectures(kofi.page);
    await banniere(kofi.page).waitFor();
    await ouvrirProvisions(kofi.page);

    await awa.contexte.setOffline(true);
    const hors = ['Gari de Kinshasa', 'Pondu frais', 'Chikwangue du marché'];
    for (const d of hors) await nouvelleProvision(awa.page, d);
    await expect.poll(() => banniere(awa.page).getByTestId('bandeau-wifi-attente').textContent()).toBe('· 3 opération(s) en attente');

    // Meanwhile the PC edits, and the other phone writes, online.
    await modifierSurLePC(`Provision ${code(20)}`, { designation: `Provision ${code(20)} (PC)` });
    await nouvelleProvision(kofi.page, 'Poisson salé de Kofi');
    await kofi.page.getByText('Enregistrement créé avec succès.').waitFor();

    await awa.contexte.setOffline(false);
    await banniere(awa.page).getByTestId('bandeau-wifi-attente').waitFor({ state: 'detached', timeout: 15_000 });

    // On the PC: each write once, in the order the phone made them.
    await expect.poll(async () => (await Promise.all(hors.map(parDesignation))).map((l) => l.length), { timeout: 15_000 }).toEqual([1, 1, 1]);
    const journal = await commande<{ action: string; utilisateur: string; cible: string }[]>(banc.programme, 'journal_recents', { n: 80 });
    const creations = journal.filter((e) => e.action === 'CREATION' && e.utilisateur === 'awa').map((e) => e.cible.split(':')[1]);
    const ids = await Promise.all(hors.map(async (d) => String((await parDesignation(d))[0].id)));
    expect(creations.reverse()).toEqual(ids);

    // Every screen ends with the same records, each once.
    for (const page of [awa.page, kofi.page]) {
      for (const d of [...hors, 'Poisson salé de Kofi', `Provision ${code(20)} (PC)`])
        await expect.poll(() => lignes(page, d), { timeout: 15_000 }).toBe(1);
    }
    for (const l of [...lecturesAwa.slice(1), ...lecturesKofi.slice(1)].filter((x) => !x.inchange)) {
      expect(l.difference, l.url).toBe(true);
      expect(l.octets, l.url).toBeLessThanOrEqual(8192);
    }
    await kofi.contexte.close();
    await awa.contexte.close();
  });
});

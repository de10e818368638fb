// The Windows program (cross-built with mingw-w64) under Wine, driven from Linux Chromium over
// loopback: Wine's sockets are this machine's. Its folders are those of the Wine prefix's user.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import {
  BINAIRE_WINDOWS,
  PREFIXE_WINE,
  RACINE,
  commande,
  creerProprietaire,
  demarrerProgramme,
  lancerChromium,
  pageDeverrouillee,
  type Programme,
} from './programme';

const UTILISATEUR = join(PREFIXE_WINE, 'drive_c', 'users', 'root');
const DONNEES = join(UTILISATEUR, 'AppData', 'Local', 'TAVRIM', 'com.tavrim.domelia');
const DOCUMENTS = join(UTILISATEUR, 'Documents', 'TAVRIM Domelia Pro');

let programme: Programme;
let navigateur: Browser;

describe.runIf(existsSync(BINAIRE_WINDOWS))('the Windows program under Wine, in browser mode', () => {
  beforeAll(async () => {
    // The prefix is the tests' own: each run starts from a household with no data yet.
    rmSync(DONNEES, { recursive: true, force: true });
    rmSync(DOCUMENTS, { recursive: true, force: true });
    // Wine processes left from a start without the tests' screen would keep it windowless.
    execFileSync(join(RACINE, 'scripts', 'wine.sh'), ['--stop'], { env: { PATH: process.env.PATH, WINEPREFIX: PREFIXE_WINE } });
    programme = await demarrerProgramme({ windows: true });
    navigateur = await lancerChromium();
  });
  afterAll(async () => {
    await navigateur?.close();
    await programme?.arreter();
    execFileSync(join(RACINE, 'scripts', 'wine.sh'), ['--stop'], { env: { PATH: process.env.PATH, WINEPREFIX: PREFIXE_WINE } });
  });

  it('serves the interface with its title', async () => {
    const page = await navigateur.newPage();
    await page.goto(programme.adresse);
    expect(await page.title()).toBe('TAVRIM Domelia Pro — Application hors ligne TAVRIM');
    await expect.poll(() => page.getAttribute('html', 'data-pont')).toBe('present');
    await page.close();
  });

  it('keeps a record saved from the form in its store under LOCALAPPDATA', async () => {
    await creerProprietaire(programme);
    const page = await pageDeverrouillee(navigateur, programme, { viewport: { width: 1280, height: 900 } });
    const module = 'Courses, provisions et stocks';
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: module }).click();
    await page.getByRole('button', { name: 'Ajouter Provision foyer' }).click();
    await page.getByLabel(/^Produit \/ Denrée/).fill('Huile de palme');
    await page.getByLabel(/^Quantité stock/).fill('4');
    await page.getByLabel(/^Prix unitaire/).fill('1250');
    await page.getByLabel(/^Seuil alerte/).fill('1');
    await page.getByLabel(/^Marché \/ Magasin/).fill('Marché Total');
    await expect.poll(() => page.getByLabel(/^Valeur stock/).inputValue()).toBe('5 000 FCFA');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Enregistrement créé avec succès.').waitFor();
    const lignes = await commande<Record<string, unknown>[]>(programme, 'lire_table', {
      table: 'provisions_stocks',
      selection: 'reelles',
    });
    expect(lignes.find((r) => r.designation === 'Huile de palme')).toMatchObject({ quantite_stock: 4, prix_unitaire: 1250 });
    expect(existsSync(join(DONNEES, 'tavrim_com_tavrim_domelia.sqlite3'))).toBe(true);
    await page.close();
  });

  it('saves a file into the Documents folder of the Windows user', async () => {
    const page = await navigateur.newPage();
    await page.goto(programme.adresse);
    const contenu = Buffer.from('Riz;Huile\n25 kg;5 L').toString('base64');
    const resultat = await page.evaluate(
      async ([jeton, contenuBase64]) => {
        const reponse = await fetch('/api/hote/enregistrer_fichier_local', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Domelia-Jeton': jeton },
          body: JSON.stringify({ dossierApp: 'TAVRIM Domelia Pro', nomFichier: 'liste-courses.csv', contenuBase64 }),
        });
        return reponse.json();
      },
      [programme.jeton, contenu],
    );
    expect(resultat).toEqual({ ok: true, resultat: 'C:\\users\\root\\Documents\\TAVRIM Domelia Pro\\liste-courses.csv' });
    expect(readFileSync(join(DOCUMENTS, 'liste-courses.csv'), 'utf8')).toBe('Riz;Huile\n25 kg;5 L');
    await page.close();
  });

  it('answers 401 without the launch token and 403 to a foreign Host', async () => {
    const url = `http://127.0.0.1:${programme.port}/api/hote/ouvrir_url_externe`;
    const corps = JSON.stringify({ url: 'https://wa.me/x&calc' });
    const sans = await fetch(url, { method: 'POST', body: corps });
    expect(sans.status).toBe(401);
    expect(await sans.json()).toEqual({ ok: false, erreur: 'Jeton de lancement absent ou invalide.' });
    const page = await navigateur.newPage();
    const etranger = await page.request.fetch(url, {
      method: 'POST',
      data: corps,
      headers: { 'X-Domelia-Jeton': programme.jeton, Host: `maison-piege.test:${programme.port}` },
    });
    expect(etranger.status()).toBe(403);
    await page.close();
    // With the token, a link that `cmd` would split in two is refused before any opener sees it.
    const refuse = await fetch(url, { method: 'POST', body: corps, headers: { 'X-Domelia-Jeton': programme.jeton } });
    expect(await refuse.json()).toEqual({
      ok: false,
      erreur: "Seule l'ouverture de WhatsApp demandée par l'utilisateur est autorisée.",
    });
  });

  it('stops cleanly when the Windows session ends, its database closed', async () => {
    const fin = new Promise<number | null>((ok) => programme.processus.once('exit', (code) => ok(code)));
    await programme.arreter();
    expect(await fin).toBe(0);
    // Closed as the program ends on its own: SQLite folds its write-ahead log back in.
    expect(existsSync(join(DONNEES, 'tavrim_com_tavrim_domelia.sqlite3'))).toBe(true);
    expect(existsSync(join(DONNEES, 'tavrim_com_tavrim_domelia.sqlite3-wal'))).toBe(false);
  });
});

import { describe, expect, it } from 'vitest';
import { build } from 'vite';
import { readFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RACINE, demarrerProgramme, preparerBanc } from './programme';

const banc = preparerBanc({ vide: true });

// The File saver and its helpers, bundled on their own so the test can call them in the page.
async function paquetFichiers(): Promise<string> {
  const sortie = await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      lib: { entry: join(RACINE, 'ui/lib/fichiers.ts'), formats: ['iife'], name: 'DomeliaFichiers' },
    },
  });
  const resultats = Array.isArray(sortie) ? sortie : [sortie];
  for (const r of resultats) {
    if ('output' in r) return r.output[0].code;
  }
  throw new Error('paquet introuvable');
}


describe('the program in browser mode', () => {
  it('shows the interface in French with its title, loading face, then the first-run assistant', async () => {
    const page = await banc.navigateur.newPage();
    await page.goto(banc.programme.adresse);
    expect(await page.title()).toBe('TAVRIM Domelia Pro — Application hors ligne TAVRIM');
    expect(await page.getAttribute('html', 'lang')).toBe('fr');
    await expect.poll(() => page.getAttribute('html', 'data-pont')).toBe('present');
    // The loading face is in the page itself, shown until start-up has finished.
    const brut = await (await fetch(`http://127.0.0.1:${banc.programme.port}/`)).text();
    expect(brut).toContain('Chargement de TAVRIM Domelia Pro...');
    await page.getByText("Initialisation de l'appareil maître").waitFor();
    expect(page.url()).not.toContain('jeton'); // the token left the address bar
    await page.close();
  });

  it('saves a file into Documents/TAVRIM Domelia Pro through the File saver', async () => {
    const page = await banc.navigateur.newPage();
    await page.goto(banc.programme.adresse);
    await page.addScriptTag({ content: await paquetFichiers() });
    const resultat = await page.evaluate(async () => {
      const f = (window as unknown as { DomeliaFichiers: typeof import('../ui/lib/fichiers') }).DomeliaFichiers;
      const contenu = btoa(unescape(encodeURIComponent('Riz;Huile\n25 kg;5 L')));
      return f.enregistrerFichier('../liste-courses.csv', 'text/csv;charset=utf-8', contenu);
    });
    const attendu = join(banc.programme.profil, 'Documents', 'TAVRIM Domelia Pro', '_liste-courses.csv');
    expect(resultat).toEqual({ ok: true, chemin: attendu, message: `Fichier enregistré dans\u00a0: ${attendu}` });
    expect(existsSync(attendu)).toBe(true);
    expect(readFileSync(attendu, 'utf8')).toBe('Riz;Huile\n25 kg;5 L');

    const refus = await page.evaluate(async () => {
      const f = (window as unknown as { DomeliaFichiers: typeof import('../ui/lib/fichiers') }).DomeliaFichiers;
      return f.enregistrerFichier('x.pdf', 'application/pdf', 'AB-_');
    });
    expect(refus).toEqual({ ok: false, chemin: '', message: "Échec d'enregistrement Windows\u00a0: Caractère base64 invalide" });
    expect(existsSync(join(banc.programme.profil, 'Documents', 'TAVRIM Domelia Pro', 'x.pdf'))).toBe(false);
    await page.close();
  });

  it('answers 401 without the launch token and 403 to a foreign Host', async () => {
    const url = `http://127.0.0.1:${banc.programme.port}/api/hote/ouvrir_url_externe`;
    const corps = JSON.stringify({ url: 'https://wa.me/1' });
    const sans = await fetch(url, { method: 'POST', body: corps });
    expect(sans.status).toBe(401);
    expect(await sans.json()).toEqual({ ok: false, erreur: 'Jeton de lancement absent ou invalide.' });
    const faux = await fetch(url, { method: 'POST', body: corps, headers: { 'X-Domelia-Jeton': '0'.repeat(64) } });
    expect(faux.status).toBe(401);

    // A page of another site whose name resolves here would send its own Host.
    const page = await banc.navigateur.newPage();
    const reponse = await page.request.fetch(`http://127.0.0.1:${banc.programme.port}/api/hote/ouvrir_url_externe`, {
      method: 'POST',
      data: corps,
      headers: { 'X-Domelia-Jeton': banc.programme.jeton, Host: `maison-piege.test:${banc.programme.port}` },
    });
    expect(reponse.status()).toBe(403);
    const bon = await fetch(url, { method: 'POST', body: corps, headers: { 'X-Domelia-Jeton': banc.programme.jeton } });
    expect(await bon.json()).toEqual({ ok: true, resultat: null });
    await page.close();
  });

  it('ends on Ctrl-C with the database closed', async () => {
    const base = join(banc.programme.dossier, 'donnees', 'tavrim_com_tavrim_domelia.sqlite3');
    expect(existsSync(`${base}-wal`)).toBe(true);
    const fin = new Promise<number | null>((ok) => banc.programme.processus.once('exit', (code) => ok(code)));
    banc.programme.processus.kill('SIGINT');
    expect(await fin).toBe(0);
    // The last connection to close folds the write-ahead log into the file and removes it.
    expect(existsSync(`${base}-wal`)).toBe(false);
  });

  it('reuses the port of its last run, so the interface keeps its storage, and moves when it is taken', async () => {
    const dossier = mkdtempSync(join(tmpdir(), 'domelia-port-'));
    try {
      const premier = await demarrerProgramme({ dossier });
      await premier.arreter();
      const second = await demarrerProgramme({ dossier });
      expect(second.port).toBe(premier.port);
      await second.arreter();

      const occupant = createServer();
      await new Promise<void>((ok) => occupant.listen(premier.port, '127.0.0.1', ok));
      try {
        const troisieme = await demarrerProgramme({ dossier });
        expect(troisieme.port).not.toBe(premier.port);
        expect((await fetch(`http://127.0.0.1:${troisieme.port}/`)).status).toBe(200);
        await troisieme.arreter();
      } finally {
        occupant.close();
      }
    } finally {
      rmSync(dossier, { recursive: true, force: true });
    }
  });
});

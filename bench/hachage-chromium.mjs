// What a Secondary device's login costs in hashing (PIN hash + password hash, 2 × PBKDF2-HMAC-SHA-256
// 600 000) in a real Chromium: Web Crypto against the JavaScript PBKDF2 (the way of a phone opening the
// PC over the Wi-Fi, where the browser has no Web Crypto), in its worker and in the page itself,
// alternated, without and with CPU throttling ×4 (a slow phone). Also the longest gap between two
// painted frames during a login, and a check that every way gives the same hashes.
//
//   node bench/hachage-chromium.mjs [rounds]      (default 5)
//
// The page is the production build of the hashing module (Vite, worker included), served from
// 127.0.0.1 with the content types the program gives, so both ways are available on it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { loadavg, tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { build } from 'vite';

const RACINE = resolve(import.meta.dirname, '..');
const TOURS = Number(process.argv[2] ?? 5);
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8' };

async function construire() {
  const sortie = mkdtempSync(join(tmpdir(), 'domelia-bench-hachage-'));
  await build({
    configFile: false,
    root: join(RACINE, 'bench', 'hachage'),
    logLevel: 'warn',
    worker: { format: 'es' },
    build: { outDir: sortie, emptyOutDir: true, target: 'es2020' },
  });
  return sortie;
}

function servir(dossier) {
  const serveur = createServer((req, res) => {
    const chemin = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '') || 'index.html';
    try {
      if (chemin.includes('..')) throw new Error('hors du dossier');
      const contenu = readFileSync(join(dossier, chemin));
      res.writeHead(200, { 'Content-Type': TYPES[extname(chemin)] ?? 'application/octet-stream' });
      res.end(contenu);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok) => serveur.listen(0, '127.0.0.1', () => ok(serveur)));
}

const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
};
const s = (ms) => `${(ms / 1000).toFixed(2)} s`;

// Three ways on two pages of the same build: Web Crypto and the worker on the first; the JavaScript
// PBKDF2 in the page itself on the second, which has no Worker (the way taken when none starts).
// Chromium's throttling slows the page's own thread only, not the worker's nor Web Crypto's.
const VOIES = [
  ['Web Crypto', 'page', true],
  ['JavaScript dans son worker', 'page', false],
  ['JavaScript dans la page', 'sansWorker', false],
];

async function mesurer(pages, ralentissement) {
  const sessions = await Promise.all(Object.values(pages).map((p) => p.context().newCDPSession(p)));
  for (const session of sessions) await session.send('Emulation.setCPUThrottlingRate', { rate: ralentissement });
  const durees = VOIES.map(() => []);
  const blocages = VOIES.map(() => 0);
  let attendu;
  for (let i = 0; i < TOURS; i++) {
    const ordre = i % 2 ? [2, 1, 0] : [0, 1, 2];
    for (const v of ordre) {
      const [, page, webCrypto] = VOIES[v];
      const r = await pages[page].evaluate((w) => window.connexion(w), webCrypto);
      attendu ??= r.pin + r.motDePasse;
      if (r.pin + r.motDePasse !== attendu) throw new Error('Les voies ne donnent pas les mêmes hachages.');
      durees[v].push(r.duree);
      blocages[v] = Math.max(blocages[v], r.blocage);
    }
  }
  for (const session of sessions) {
    await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await session.detach();
  }
  return VOIES.map(([nom], v) => ({ nom, duree: mediane(durees[v]), blocage: blocages[v] }));
}

async function ouvrir(navigateur, adresse, sansWorker) {
  const page = await navigateur.newPage();
  if (sansWorker) await page.addInitScript(() => Object.defineProperty(window, 'Worker', { value: undefined }));
  await page.goto(adresse);
  await page.waitForFunction(() => typeof window.connexion === 'function');
  if (await page.evaluate(() => window.sansWebCrypto)) throw new Error('La page de mesure doit offrir Web Crypto.');
  // A first login of each kind loads the worker and warms every way up.
  await page.evaluate(() => window.connexion(false));
  await page.evaluate(() => window.connexion(true));
  if (page.workers().length !== (sansWorker ? 0 : 1)) throw new Error('Le worker du calcul sans Web Crypto est absent ou de trop.');
  return page;
}

async function principal() {
  const dossier = await construire();
  const serveur = await servir(dossier);
  let navigateur;
  try {
    navigateur = await chromium.launch({
      executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    const adresse = `http://127.0.0.1:${serveur.address().port}/`;
    const pages = { page: await ouvrir(navigateur, adresse, false), sansWorker: await ouvrir(navigateur, adresse, true) };

    console.log(`Connexion (PIN + mot de passe, 2 × PBKDF2-HMAC-SHA-256 600 000), médiane de ${TOURS} tours alternés, charge ${loadavg()[0].toFixed(1)}`);
    for (const ralentissement of [1, 4]) {
      const [web, ...autres] = await mesurer(pages, ralentissement);
      console.log(`  processeur de la page ×${ralentissement} :`);
      console.log(`    ${web.nom} ${s(web.duree)} (plus long intervalle entre deux images ${web.blocage.toFixed(0)} ms)`);
      for (const r of autres) {
        console.log(`    ${r.nom} ${s(r.duree)}, rapport ${(r.duree / web.duree).toFixed(2)} (plus long intervalle entre deux images ${r.blocage.toFixed(0)} ms)`);
      }
    }
    console.log(`  charge en fin de mesure ${loadavg()[0].toFixed(1)}`);
  } finally {
    await navigateur?.close();
    serveur.close();
    rmSync(dossier, { recursive: true, force: true });
  }
}

await principal();

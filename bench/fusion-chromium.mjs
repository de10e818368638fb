// What a phone's refresh costs on its main thread once the host answers by difference: the merge of
// 10 changed records (6 edited across the modules, 2 new, 2 deleted) into a household of 10 000
// records per module, in a real Chromium with the page's processor slowed 4× (a modest phone).
// Each refresh is timed from the call to the state handed to the screens (the answer's JSON read,
// checked, merged, the offline queue laid over, the state published), without and with 3 writes of
// another tab waiting in the queue. In the same run, for scale: the whole household received at
// once, which is what every refresh after a change cost before, and what an open list spends on its
// own afterwards to read and order its table again.
//
//   node bench/fusion-chromium.mjs [rounds]      (default 30)
//
// The page is the production build of the phone's client (Vite), served from 127.0.0.1.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { loadavg, tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { build } from 'vite';

const RACINE = resolve(import.meta.dirname, '..');
const TOURS = Number(process.argv.find((a) => /^\d+$/.test(a)) ?? 30);
const PROFIL = process.argv.includes('--profil');
const PAR_MODULE = 10_000;
const RALENTISSEMENT = 4;
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.json': 'application/json' };

async function construire() {
  const sortie = mkdtempSync(join(tmpdir(), 'domelia-bench-fusion-'));
  await build({
    configFile: false,
    root: join(RACINE, 'bench', 'fusion'),
    logLevel: 'warn',
    build: { outDir: sortie, emptyOutDir: true, target: 'es2020', minify: !PROFIL },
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

function quantile(valeurs, q) {
  const v = [...valeurs].sort((a, b) => a - b);
  const i = Math.min(v.length - 1, Math.max(0, Math.ceil(q * v.length) - 1));
  return v[i];
}
const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
};
const ms = (v) => `${v.toFixed(1)} ms`;

// The heaviest functions of the profile, by time spent in themselves.
function resumerProfil(profil) {
  const parNoeud = new Map(profil.nodes.map((n) => [n.id, n]));
  const propre = new Map();
  profil.samples.forEach((id, i) => {
    const f = parNoeud.get(id).callFrame;
    const cle = `${f.functionName || '(anonyme)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}`;
    propre.set(cle, (propre.get(cle) ?? 0) + (profil.timeDeltas[i] ?? 0) / 1000);
  });
  const tri = [...propre.entries()].filter(([c]) => !c.startsWith('(idle)')).sort((a, b) => b[1] - a[1]).slice(0, 25);
  console.log('\nprofil, temps propre :');
  for (const [cle, duree] of tri) console.log(`  ${duree.toFixed(1).padStart(8)} ms  ${cle}`);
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
    const page = await navigateur.newPage();
    await page.goto(`http://127.0.0.1:${serveur.address().port}/`);
    await page.waitForFunction(() => typeof window.fusionner === 'function');
    const session = await page.context().newCDPSession(page);
    await session.send('Emulation.setCPUThrottlingRate', { rate: RALENTISSEMENT });

    const chargements = [];
    let chargement;
    for (let i = 0; i < 3; i++) {
      chargement = await page.evaluate((n) => window.charger(n), PAR_MODULE);
      chargements.push(chargement.duree);
    }
    // Main-thread time from Chromium's own count of the page's tasks, around each refresh, less the
    // same count around an empty evaluation; the page's clock gives the time from the call to the
    // published state, waits between tasks included.
    await session.send('Performance.enable');
    const tachesMs = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value * 1000;
    // A few rounds to warm the code up, then the measured ones, alternating with and without a queue.
    let tour = 0;
    const rafraichir = async (enAttente) => {
      await page.evaluate(([t, n, q]) => window.preparer(t, n, q), [++tour, PAR_MODULE, enAttente]);
      const avant = await tachesMs();
      const horloge = await page.evaluate(() => window.fusionner());
      const fil = (await tachesMs()) - avant;
      await page.evaluate(() => window.verifier());
      return { fil, horloge };
    };
    for (let i = 0; i < 5; i++) await rafraichir(i % 2 === 1);
    const mesures = { seule: { fil: [], horloge: [] }, file: { fil: [], horloge: [] } };
    const listes = [];
    const vides = [];
    if (PROFIL) {
      await session.send('Profiler.enable');
      await session.send('Profiler.setSamplingInterval', { interval: 100 });
      await session.send('Profiler.start');
    }
    for (let i = 0; i < TOURS; i++) {
      for (const enAttente of [false, true]) {
        const { fil, horloge } = await rafraichir(enAttente);
        const m = mesures[enAttente ? 'file' : 'seule'];
        m.fil.push(fil);
        m.horloge.push(horloge);
      }
      listes.push(await page.evaluate(() => window.relireListe()));
      const avant = await tachesMs();
      await page.evaluate(() => 0);
      vides.push((await tachesMs()) - avant);
    }
    await session.send('Performance.disable');
    if (PROFIL) resumerProfil((await session.send('Profiler.stop')).profile);
    const vide = mediane(vides);
    const seules = mesures.seule.fil.map((v) => Math.max(0, v - vide));
    const avecFile = mesures.file.fil.map((v) => Math.max(0, v - vide));
    await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await session.detach();

    const complet = mediane(chargements);
    const lignes = [
      [`différence de 10 enregistrements, fil principal (${TOURS} tours, évaluation vide de ${ms(vide)} déduite)`, `médiane ${ms(mediane(seules))}, p95 ${ms(quantile(seules, 0.95))}, max ${ms(Math.max(...seules))}`],
      ['  horloge de la page, de l\'appel à l\'état publié', `médiane ${ms(mediane(mesures.seule.horloge))}, p95 ${ms(quantile(mesures.seule.horloge, 0.95))}`],
      ['la même, 3 écritures d\'un autre onglet en attente', `médiane ${ms(mediane(avecFile))}, p95 ${ms(quantile(avecFile, 0.95))}, max ${ms(Math.max(...avecFile))}`],
      [`foyer entier reçu (${(chargement.octets / 1e6).toFixed(1)} Mo de JSON, 3 fois)`, `médiane ${ms(complet)}, rapport ${(complet / mediane(seules)).toFixed(0)}× la différence`],
      ['ensuite, la liste ouverte relit et ordonne sa table (hors fusion)', `médiane ${ms(mediane(listes))}`],
    ];
    const largeur = Math.max(...lignes.map(([a]) => a.length));
    console.log(`\nFusion sur un téléphone, ${chargement.recus} enregistrements (${PAR_MODULE} par module), Chromium ${navigateur.version()}, processeur ×${RALENTISSEMENT}, charge ${loadavg()[0].toFixed(1)}`);
    for (const [a, b] of lignes) console.log(`  ${a.padEnd(largeur)}  ${b}`);
    console.log(`  détail (ms) : ${seules.map((v) => v.toFixed(1)).join(' ')}`);
    console.log(
      `RESUME ${JSON.stringify({
        difference_mediane: mediane(seules),
        difference_p95: quantile(seules, 0.95),
        difference_horloge_mediane: mediane(mesures.seule.horloge),
        difference_file_mediane: mediane(avecFile),
        complet_median: complet,
        liste_mediane: mediane(listes),
      })}`,
    );
  } finally {
    await navigateur?.close();
    serveur.close();
    rmSync(dossier, { recursive: true, force: true });
  }
}

await principal();

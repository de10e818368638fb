// The Provisions list in a real Chromium, over 10 000 records saved through the program itself:
// what a keystroke in the search box costs up to the painted frame, what a sort click costs, and
// whether scrolling the long table stays smooth.
//
//   node bench/liste-chromium.mjs              figures only
//   node bench/liste-chromium.mjs --profil     also a CPU profile of the keystrokes, heaviest functions first
//
// The program must be built (build/cpp/host/domelia, with the interface embedded).
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const RACINE = resolve(import.meta.dirname, '..');
const BINAIRE = process.env.DOMELIA_BINAIRE ?? join(RACINE, 'build', 'cpp', 'host', 'domelia');
const NOMBRE = 10_000;
const EN_VOL = 16;
const MODULE = 'Courses, provisions et stocks';
const PROFIL = process.argv.includes('--profil');

// ---------------------------------------------------------------------------------------------
// Records: a household's pantry, varied the way real entries are (brands, sizes, markets, notes).

function hasard(graine) {
  let a = graine >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const PRODUITS = [
  ['Céréales & Féculents', ['Riz parfumé long grain', 'Riz brisé', 'Farine de manioc', 'Foufou', 'Farine de blé', 'Spaghetti', 'Macaronis', 'Semoule de maïs', 'Pommes de terre', 'Ignames', 'Bananes plantain', 'Chikwangue'], ['Sac', 'Paquet', 'Kg', 'Carton']],
  ['Huiles & Condiments', ["Huile d'arachide", 'Huile de palme', 'Huile végétale', 'Concentré de tomate', 'Cube Maggi', 'Sel iodé', 'Piment en poudre', 'Sucre roux', 'Sucre en morceaux', 'Vinaigre', 'Moutarde', 'Pâte d\'arachide'], ['Bidon', 'Bouteille', 'Carton', 'Paquet', 'Kg']],
  ['Viandes & Poissons', ['Poulet congelé', 'Cuisses de poulet', 'Poisson salé', 'Poisson fumé', 'Sardines en boîte', 'Chinchards', 'Viande de bœuf', 'Saucisses', 'Thon en boîte', 'Crevettes séchées'], ['Kg', 'Carton', 'Paquet']],
  ['Fruits & Légumes', ['Oignons', 'Tomates fraîches', 'Feuilles de manioc (saka-saka)', 'Gombo', 'Aubergines', 'Ail', 'Avocats', 'Mangues', 'Ananas', 'Oranges', 'Carottes', 'Haricots secs'], ['Kg', 'Sac', 'Paquet']],
  ['Boissons & Eau', ['Eau minérale', 'Jus de gingembre', 'Bissap', 'Lait en poudre', 'Lait concentré sucré', 'Café moulu', 'Thé vert', 'Chocolat en poudre', 'Limonade', 'Eau gazeuse'], ['Carton', 'Bouteille', 'Litre', 'Paquet']],
  ['Hygiène & Lessive', ['Savon de Marseille', 'Savon en poudre', 'Eau de Javel', 'Papier toilette', 'Dentifrice', 'Shampoing', 'Liquide vaisselle', 'Éponges', 'Serpillières', 'Insecticide'], ['Carton', 'Paquet', 'Bouteille', 'Bidon']],
  ['Gaz & Énergie', ['Bouteille de gaz 12 kg', 'Bouteille de gaz 6 kg', 'Charbon de bois', 'Pétrole lampant', 'Bougies', 'Piles AA', 'Allumettes', 'Recharge électricité'], ['Bouteille', 'Sac', 'Litre', 'Paquet', 'Carton']],
  ['Bébé & Santé', ['Couches bébé taille 3', 'Couches bébé taille 4', 'Lait infantile 1er âge', 'Lingettes', 'Paracétamol', 'Sels de réhydratation', 'Moustiquaire', 'Crème pour bébé', 'Alcool à 70°', 'Pansements'], ['Paquet', 'Carton', 'Bouteille']],
];
const MARQUES = ['', '', 'Lesieur', 'Nido', 'Maggi', 'Dangote', 'Uncle Ben\'s', 'Bonnet Rouge', 'Pampers', 'Omo', 'Le Pacha', 'Jumbo', 'Azur', 'Top', 'Panzani', 'Nestlé'];
const FORMATS = ['', '1 kg', '5 kg', '25 kg', '50 kg', '1 L', '5 L', '20 L', '500 g', 'x 12', 'x 24', '250 g', '2 L'];
const LIEUX = ['Marché Total Brazzaville', 'Marché de Poto-Poto', 'Marché Moungali', 'Casino Mayama', "Park'n Shop", 'Boutique du quartier', 'Marché Plateau des 15 ans', 'Supermarché Regal', 'Grossiste Ouenzé', 'Marché de Bacongo'];
const NOTES = ['', '', '', 'Conservé au sec dans le cellier.', 'Étagère du haut, cuisine.', 'Congélateur du garage.', 'Acheté en promotion.', 'À partager avec maman Élise.', 'Vérifier la date avant ouverture.', 'Carton entamé, reste la moitié.', 'Réserve pour la fête de fin d\'année.', 'Ne pas laisser au soleil.'];

function date(alea, anneeMin, anneeMax) {
  const annee = anneeMin + Math.floor(alea() * (anneeMax - anneeMin + 1));
  const mois = 1 + Math.floor(alea() * 12);
  const jour = 1 + Math.floor(alea() * 28);
  return `${String(jour).padStart(2, '0')}/${String(mois).padStart(2, '0')}/${annee}`;
}

function provision(i, alea) {
  const [categorie, noms, unites] = PRODUITS[Math.floor(alea() * PRODUITS.length)];
  const nom = noms[Math.floor(alea() * noms.length)];
  const marque = MARQUES[Math.floor(alea() * MARQUES.length)];
  const format = FORMATS[Math.floor(alea() * FORMATS.length)];
  const quantite = alea() < 0.08 ? 0 : Math.floor(alea() * 60);
  const seuil = 1 + Math.floor(alea() * 8);
  const prix = 100 * (2 + Math.floor(alea() * 300));
  const statut = quantite === 0 ? 'Épuisé' : quantite <= seuil ? (alea() < 0.5 ? 'Stock bas' : 'À racheter') : 'Disponible';
  return {
    code_article: `ART-${2024 + (i % 3)}-${String(i + 1).padStart(5, '0')}`,
    designation: [nom, marque, format].filter(Boolean).join(' '),
    categorie,
    unite: unites[Math.floor(alea() * unites.length)],
    quantite_stock: quantite,
    seuil_alerte: seuil,
    prix_unitaire: prix,
    // Computed by the interface's form before it saves; the core stores what it is given.
    valeur_stock: Math.max(0, quantite * prix),
    date_achat: date(alea, 2024, 2026),
    date_peremption: alea() < 0.15 ? '' : date(alea, 2026, 2029),
    lieu_achat: LIEUX[Math.floor(alea() * LIEUX.length)],
    statut,
    observations: NOTES[Math.floor(alea() * NOTES.length)],
  };
}

// ---------------------------------------------------------------------------------------------
// The program, on its own temporary folders.

async function demarrer() {
  const dossier = mkdtempSync(join(tmpdir(), 'domelia-bench-liste-'));
  const profil = join(dossier, 'profil');
  mkdirSync(profil);
  const processus = spawn(BINAIRE, ['--navigateur', '--donnees', join(dossier, 'donnees')], {
    env: {
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      HOME: join(dossier, 'maison'),
      USERPROFILE: profil,
      XDG_DATA_HOME: join(dossier, 'xdg'),
      DOMELIA_OUVREUR: '/bin/true',
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let sortie = '';
  const adresse = await new Promise((ok, echec) => {
    const delai = setTimeout(() => echec(new Error(`programme muet : ${sortie}`)), 15_000);
    processus.stdout.on('data', (d) => {
      sortie += d.toString();
      const m = sortie.match(/^Ouvrez (\S+)$/m);
      if (m) {
        clearTimeout(delai);
        ok(m[1]);
      }
    });
    processus.stderr.on('data', (d) => (sortie += d.toString()));
    processus.on('exit', (code) => {
      clearTimeout(delai);
      echec(new Error(`programme arrêté (${code}) : ${sortie}`));
    });
  });
  const m = adresse.match(/^http:\/\/127\.0\.0\.1:(\d+)\/#jeton=([0-9a-f]{64})$/);
  if (!m) throw new Error(`adresse inattendue : ${adresse}`);
  return {
    adresse,
    port: Number(m[1]),
    jeton: m[2],
    async arreter() {
      if (processus.exitCode === null && processus.signalCode === null) {
        const fin = new Promise((ok) => processus.once('exit', ok));
        processus.kill('SIGINT');
        const delai = setTimeout(() => processus.kill('SIGKILL'), 10_000);
        await fin;
        clearTimeout(delai);
      }
      rmSync(dossier, { recursive: true, force: true });
    },
  };
}

async function commande(programme, nom, args) {
  const reponse = await fetch(`http://127.0.0.1:${programme.port}/api/local/${nom}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Domelia-Jeton': programme.jeton },
    body: JSON.stringify(args),
  });
  const corps = await reponse.json();
  if (!corps.ok) throw new Error(`${nom} : ${corps.erreur ?? reponse.status}`);
  return corps.resultat;
}

async function remplir(programme) {
  const alea = hasard(20261213);
  const enregistrements = Array.from({ length: NOMBRE }, (_, i) => provision(i, alea));
  let suivant = 0;
  const debut = performance.now();
  await Promise.all(
    Array.from({ length: EN_VOL }, async () => {
      while (suivant < enregistrements.length) {
        const enregistrement = enregistrements[suivant++];
        await commande(programme, 'enregistrer', { table: 'provisions_stocks', enregistrement, formation: false });
      }
    }),
  );
  const duree = performance.now() - debut;
  const compte = await commande(programme, 'compter_enregistrements', { formation: false });
  if (compte.provisions_stocks !== NOMBRE) throw new Error(`attendu ${NOMBRE} provisions, trouvé ${compte.provisions_stocks}`);
  return duree;
}

// ---------------------------------------------------------------------------------------------
// In the page: timings from the input event to the frame painted after the table body changed.

function instrumenter() {
  const etat = { debut: 0, dom: 0, attente: false, mesures: [], images: [] };
  window.__banc = etat;
  // Runs after the frame has been painted: a message posted from the frame's animation callback.
  const canal = new MessageChannel();
  canal.port1.onmessage = () => {
    const fin = performance.now();
    etat.mesures.push({ debut: etat.debut, dom: etat.dom ? etat.dom - etat.debut : -1, peint: fin - etat.debut });
    etat.attente = false;
  };
  const apresPeinture = () => requestAnimationFrame(() => canal.port2.postMessage(0));
  const corps = () => document.querySelector('table.tavrim-liste tbody');
  const observateur = new MutationObserver(() => {
    if (etat.attente && !etat.dom) etat.dom = performance.now();
  });
  // The body is looked up again after each event: an empty result replaces the table by a message.
  let observe = null;
  const observer = () => {
    const b = corps();
    if (b === observe) return;
    observateur.disconnect();
    observe = b;
    if (b) observateur.observe(b, { childList: true, subtree: true, characterData: true, attributes: true });
  };
  observer();
  const debuter = (e) => {
    etat.debut = e.timeStamp || performance.now();
    etat.dom = 0;
    etat.attente = true;
  };
  // Captured first, before the interface's own handlers; the frame is awaited once they have run.
  document.addEventListener('keydown', debuter, true);
  document.addEventListener('pointerdown', debuter, true);
  document.addEventListener('input', () => { observer(); apresPeinture(); });
  document.addEventListener('click', () => { if (etat.attente) { observer(); apresPeinture(); } });
  // Cross-check from the browser's own Event Timing: from the key's timestamp to the frame actually
  // presented (compositing included), for keydown, keypress and input; only entries of 16 ms or more.
  etat.evenements = [];
  new PerformanceObserver((liste) => {
    for (const e of liste.getEntries()) {
      if (['keydown', 'keypress', 'beforeinput', 'input', 'pointerdown', 'pointerup', 'click'].includes(e.name))
        etat.evenements.push({ nom: e.name, debut: e.startTime, duree: e.duration });
    }
  }).observe({ type: 'event', durationThreshold: 16, buffered: false });
  // Frames of 50 ms or more, split into script and rendering (style, layout, paint), per phase.
  etat.phase = '';
  etat.longues = [];
  new PerformanceObserver((liste) => {
    for (const e of liste.getEntries()) {
      const script = e.scripts.reduce((t, s) => t + s.duration, 0);
      const rendu = e.renderStart ? e.startTime + e.duration - e.renderStart : 0;
      const style = e.styleAndLayoutStart ? e.startTime + e.duration - e.styleAndLayoutStart : 0;
      etat.longues.push({ phase: etat.phase, duree: e.duration, script, rendu, style });
    }
  }).observe({ type: 'long-animation-frame', buffered: false });
}

async function derniereMesure(page, avant) {
  await page.waitForFunction((n) => window.__banc.mesures.length > n && !window.__banc.attente, avant, { timeout: 30_000 });
  return page.evaluate(() => window.__banc.mesures.at(-1));
}

function quantile(valeurs, q) {
  const v = [...valeurs].sort((a, b) => a - b);
  if (v.length === 0) return NaN;
  const i = Math.min(v.length - 1, Math.max(0, Math.ceil(q * v.length) - 1));
  return v[i];
}

const SAISIE = [...'riz parfum', ...Array(10).fill('Backspace'), ...'huile de', ...Array(2).fill('Backspace')];

async function mesurerPage(programme, navigateur) {
  const contexte = await navigateur.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await contexte.newPage();
  await page.goto(programme.adresse);
  const debutListe = performance.now();
  await page.getByRole('button', { name: MODULE, exact: true }).click();
  const champ = page.getByLabel(`Rechercher dans ${MODULE}`);
  await page.locator('table.tavrim-liste tbody tr[data-id]').first().waitFor({ timeout: 60_000 });
  const ouverture = performance.now() - debutListe;
  await page.waitForTimeout(500);
  await page.evaluate(instrumenter);
  await champ.click();
  await page.waitForTimeout(200);

  let session = null;
  if (PROFIL) {
    session = await contexte.newCDPSession(page);
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 100 });
    await session.send('Profiler.start');
  }

  // Keystrokes, each one measured on its own (the next key waits for the frame and a short pause).
  const frappes = [];
  await page.evaluate(() => (window.__banc.phase = 'frappe'));
  for (const touche of SAISIE) {
    const n = await page.evaluate(() => window.__banc.mesures.length);
    await page.keyboard.press(touche);
    frappes.push(await derniereMesure(page, n));
    await page.waitForTimeout(80);
  }

  if (session) {
    await arreterProfil(session, 'frappes');
  }

  // What the search left on screen, read from the key figures (counted over the filtered list).
  const recherche = await champ.inputValue();
  const trouvees = await page.locator('.tavrim-indicateur', { hasText: 'Total provisions' }).locator('.tavrim-indicateur-valeur').textContent();
  const premiere = await page.locator('table.tavrim-liste tbody tr[data-id]').first().innerText();
  await champ.fill('');
  await page.waitForTimeout(300);

  // Sort clicks on column headers.
  const tris = [];
  await page.evaluate(() => (window.__banc.phase = 'tri'));
  for (const libelle of ['Produit / Denrée', 'Produit / Denrée', 'Valeur stock', 'Code article', 'État du stock', 'Rayon / Famille']) {
    const n = await page.evaluate(() => window.__banc.mesures.length);
    await page.locator('table.tavrim-liste thead th', { hasText: libelle }).click();
    tris.push(await derniereMesure(page, n));
    await page.waitForTimeout(150);
  }

  if (session) await session.send('Profiler.start');
  // A scripted smooth scroll: 40 px every frame for 300 frames, then back to the top in 5 big jumps.
  const defilement = await page.evaluate(async () => {
    window.__banc.phase = 'defilement';
    window.scrollTo(0, 0);
    await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
    const durees = [];
    let avant = 0;
    let vides = 0;
    await new Promise((ok) => {
      let n = 0;
      const image = (t) => {
        if (avant) durees.push(t - avant);
        avant = t;
        // A row must be under the middle of the screen in every frame (no blank table while scrolling).
        const sous = document.elementFromPoint(700, 500);
        if (!sous?.closest('tr[data-id]')) vides += 1;
        if (n++ >= 300) return ok();
        window.scrollBy(0, 40);
        requestAnimationFrame(image);
      };
      requestAnimationFrame(image);
    });
    window.__banc.phase = 'saut';
    const sauts = [];
    for (let i = 0; i < 5; i++) {
      const t0 = performance.now();
      window.scrollTo(0, (document.documentElement.scrollHeight * (4 - i)) / 5);
      await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
      sauts.push(performance.now() - t0);
    }
    return { durees, vides, hauteur: document.documentElement.scrollHeight, sauts };
  });

  if (session) await arreterProfil(session, 'défilement');
  await page.waitForTimeout(100);
  const evenements = await page.evaluate(() => window.__banc.evenements);
  const longues = await page.evaluate(() => window.__banc.longues);
  await contexte.close();
  return { ouverture, frappes, tris, defilement, recherche, trouvees, premiere, evenements, longues };
}

async function arreterProfil(session, quoi) {
  const { profile } = await session.send('Profiler.stop');
  const fichier = join(tmpdir(), `liste-chromium-${quoi}-${Date.now()}.cpuprofile`);
  writeFileSync(fichier, JSON.stringify(profile));
  resumerProfil(profile, fichier, quoi);
}

// The heaviest functions of a profile, by time spent in themselves.
function resumerProfil(profil, fichier, quoi) {
  const parNoeud = new Map(profil.nodes.map((n) => [n.id, n]));
  const propre = new Map();
  const intervalles = profil.timeDeltas;
  profil.samples.forEach((id, i) => {
    const noeud = parNoeud.get(id);
    const f = noeud.callFrame;
    const cle = `${f.functionName || '(anonyme)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
    propre.set(cle, (propre.get(cle) ?? 0) + (intervalles[i] ?? 0) / 1000);
  });
  const tri = [...propre.entries()].filter(([c]) => !c.startsWith('(idle)')).sort((a, b) => b[1] - a[1]).slice(0, 20);
  console.log(`\nprofil, ${quoi} (${fichier}), temps propre :`);
  // The bundle is minified: show the code at each place so it can be found in ui/.
  const sources = new Map();
  const extrait = (cle) => {
    const m = cle.match(/ (\S+\.js):(\d+):(\d+)$/);
    if (!m) return '';
    const chemin = join(RACINE, 'build', 'ui', 'assets', m[1]);
    if (!sources.has(chemin)) sources.set(chemin, existsSync(chemin) ? readFileSync(chemin, 'utf8').split('\n') : []);
    const ligne = sources.get(chemin)[Number(m[2]) - 1] ?? '';
    return ligne.slice(Number(m[3]) - 1, Number(m[3]) + 90);
  };
  for (const [cle, ms] of tri) console.log(`  ${ms.toFixed(1).padStart(8)} ms  ${cle}\n              ${extrait(cle)}`);
}

// ---------------------------------------------------------------------------------------------

function chromiumDebian() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

const ms = (v) => `${v.toFixed(1)} ms`;

async function principal() {
  const programme = await demarrer();
  let navigateur;
  try {
    const remplissage = await remplir(programme);
    navigateur = await chromium.launch({
      executablePath: chromiumDebian(),
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    const r = await mesurerPage(programme, navigateur);
    const peint = r.frappes.map((f) => f.peint);
    // Event Timing per interaction: the longest entry starting within 5 ms of the measured event
    // (the input event follows its keydown); none means under 16 ms.
    const presente = (mesures) =>
      mesures.map((m) => Math.max(0, ...r.evenements.filter((e) => e.debut >= m.debut - 5 && e.debut <= m.debut + 5 + m.peint).map((e) => e.duree)));
    const frappesPresentees = presente(r.frappes);
    const trisPresentes = presente(r.tris);
    const seize = (v) => (v === 0 ? '< 16 ms' : ms(v));
    const dom = r.frappes.filter((f) => f.dom >= 0).map((f) => f.dom);
    const tri = r.tris.map((f) => f.peint);
    const images = r.defilement.durees;
    const longues = images.filter((d) => d > 50).length;
    const lignes = [
      ['remplissage, 10 000 enregistrer (16 en vol)', `${(remplissage / 1000).toFixed(2)} s (${Math.round(NOMBRE / (remplissage / 1000))}/s)`],
      ['ouverture du module jusqu\'aux lignes', ms(r.ouverture)],
      [`frappe → image peinte (${peint.length} touches)`, `médiane ${ms(quantile(peint, 0.5))}, p95 ${ms(quantile(peint, 0.95))}, max ${ms(Math.max(...peint))}`],
      ['frappe → tableau modifié (DOM)', `médiane ${ms(quantile(dom, 0.5))}, p95 ${ms(quantile(dom, 0.95))}, max ${ms(Math.max(...dom))} (${dom.length}/${peint.length} modifiés)`],
      [`clic de tri → image peinte (${tri.length} clics)`, `médiane ${ms(quantile(tri, 0.5))}, max ${ms(Math.max(...tri))}`],
      [`défilement 40 px/image, ${images.length} images`, `${longues} > 50 ms, médiane ${ms(quantile(images, 0.5))}, p95 ${ms(quantile(images, 0.95))}, max ${ms(Math.max(...images))}, ${r.defilement.vides} sans ligne à l'écran`],
      ['frappe → image présentée (Event Timing, par 8 ms)', `médiane ${seize(quantile(frappesPresentees, 0.5))}, p95 ${seize(quantile(frappesPresentees, 0.95))}, max ${seize(Math.max(...frappesPresentees))}`],
      ['clic de tri → image présentée (Event Timing)', `médiane ${seize(quantile(trisPresentes, 0.5))}, max ${seize(Math.max(...trisPresentes))}`],
      ['saut de défilement (5 sauts) → 2 images', `max ${ms(Math.max(...r.defilement.sauts))}`],
    ];
    const largeur = Math.max(...lignes.map(([a]) => a.length));
    console.log(`\nliste Provisions, ${NOMBRE} enregistrements, Chromium ${navigateur.version()} 1280×800`);
    for (const [a, b] of lignes) console.log(`  ${a.padEnd(largeur)}  ${b}`);
    console.log(`  détail frappes (ms) : ${peint.map((v) => v.toFixed(0)).join(' ')}`);
    console.log(`  détail DOM (ms)     : ${r.frappes.map((f) => f.dom.toFixed(0)).join(' ')}`);
    console.log(`  détail tris (ms)    : ${tri.map((v) => v.toFixed(0)).join(' ')}`);
    console.log(`  images de plus de 2 intervalles (> 33 ms) au défilement : ${images.filter((d) => d > 33.5).length}`);
    console.log(`  recherche « ${r.recherche} » : ${r.trouvees} provisions ; première ligne : ${r.premiere.replace(/\s+/g, ' ')}`);
    for (const phase of ['frappe', 'tri', 'defilement', 'saut']) {
      const l = r.longues.filter((e) => e.phase === phase);
      if (l.length === 0) continue;
      const pire = l.reduce((a, b) => (b.duree > a.duree ? b : a));
      console.log(
        `  images ≥ 50 ms (Long Animation Frames), ${phase} : ${l.length}, la pire ${ms(pire.duree)} dont script ${ms(pire.script)}, rendu ${ms(pire.rendu)} (style+mise en page ${ms(pire.style)})`,
      );
    }
    console.log(`  charge de la machine (1 min) : ${loadavg()[0].toFixed(2)} sur ${cpus().length} cœurs`);
    console.log(
      `RESUME ${JSON.stringify({
        remplissage_s: remplissage / 1000,
        frappe_mediane: quantile(peint, 0.5),
        frappe_p95: quantile(peint, 0.95),
        frappe_max: Math.max(...peint),
        frappe_presentee_mediane: quantile(frappesPresentees, 0.5),
        frappe_presentee_p95: quantile(frappesPresentees, 0.95),
        frappe_presentee_max: Math.max(...frappesPresentees),
        tri_presente_max: Math.max(...trisPresentes),
        tri_median: quantile(tri, 0.5),
        tri_max: Math.max(...tri),
        images_longues: longues,
        image_max: Math.max(...images),
      })}`,
    );
  } finally {
    await navigateur?.close();
    await programme.arreter();
  }
}

await principal();

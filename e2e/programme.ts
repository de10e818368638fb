// Starts the real program in browser mode with its own temporary folders, and a Chromium to drive it.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { structureParDefaut } from '../ui/lib/montant';

export const RACINE = resolve(import.meta.dirname, '..');
export const BINAIRE = process.env.DOMELIA_BINAIRE ?? join(RACINE, 'build', 'cpp', 'host', 'domelia');
/** The Windows program (scripts/windows.sh), run under Wine in the project's prefix. */
export const BINAIRE_WINDOWS = join(RACINE, 'build', 'windows', 'host', 'domelia.exe');
export const PREFIXE_WINE = join(RACINE, 'build', 'wine');

export interface Programme {
  processus: ChildProcess;
  port: number;
  jeton: string;
  adresse: string;
  dossier: string;
  profil: string;
  /** A core session opened by the test itself, sent with every command() once set. */
  session?: string;
  arreter(): Promise<void>;
}

/** The owner that every shared set-up creates (a leading zero in the PIN on purpose). */
export const PROPRIETAIRE = { identifiant: 'proprietaire', pin: '024680' };

/** Under Wine: another prefix (and its user's name), another copy of the program (an installed one). */
/**
 * A virtual screen for the Windows programs under Wine, one per test process. A window program hears
 * of the end of the session through its windows, and Wine makes no window without a display (the
 * prefix keeps the display it was first started with: stop its Wine processes before switching).
 */
let ecran: Promise<string> | undefined;
export function ecranWine(): Promise<string> {
  ecran ??= new Promise<string>((ok, echec) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x900x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    let numero = '';
    let erreurs = '';
    xvfb.stderr!.on('data', (d) => (erreurs += d.toString()));
    (xvfb.stdio[3] as NodeJS.ReadableStream).on('data', (d) => {
      numero += d.toString();
      if (numero.endsWith('\n')) ok(`:${numero.trim()}`);
    });
    xvfb.on('exit', (code) => echec(new Error(`Xvfb arrêté (${code}) : ${erreurs}`)));
    process.once('exit', () => xvfb.kill());
  });
  return ecran;
}

/** What every Wine command of the tests runs with: its prefix, its user, the tests' screen. */
export async function environnementWine(prefixe: string, utilisateur?: string): Promise<NodeJS.ProcessEnv> {
  return {
    PATH: process.env.PATH,
    WINEPREFIX: prefixe,
    DISPLAY: await ecranWine(),
    // Wine reads a non-ASCII user name in the locale's character set: UTF-8.
    ...(utilisateur ? { USER: utilisateur, LANG: 'C.UTF-8' } : {}),
  };
}

export interface ProgrammeWine {
  prefixe?: string;
  utilisateur?: string;
  binaire?: string;
}

export async function demarrerProgramme(
  options: { args?: string[]; dossier?: string; windows?: boolean; wine?: ProgrammeWine } = {},
): Promise<Programme> {
  // A given folder is the caller's: reused as it is and left in place at the end.
  const dossier = options.dossier ?? mkdtempSync(join(tmpdir(), 'domelia-e2e-'));
  const profil = join(dossier, 'profil');
  mkdirSync(profil, { recursive: true });
  const chemin = process.env.PATH ?? '/usr/bin:/bin';
  // Under Wine the program finds its folders as on Windows: USERPROFILE and LOCALAPPDATA of the prefix.
  const prefixe = options.wine?.prefixe ?? PREFIXE_WINE;
  const envWine = options.windows ? await environnementWine(prefixe, options.wine?.utilisateur) : undefined;
  const processus = envWine
    ? spawn(join(RACINE, 'scripts', 'wine.sh'), [options.wine?.binaire ?? BINAIRE_WINDOWS, '--navigateur', ...(options.args ?? [])], {
        env: envWine,
        stdio: ['ignore', 'pipe', 'pipe'],
      })
    : spawn(BINAIRE, ['--navigateur', '--donnees', join(dossier, 'donnees'), ...(options.args ?? [])], {
        env: {
          PATH: chemin,
          HOME: join(dossier, 'maison'),
          USERPROFILE: profil,
          XDG_DATA_HOME: join(dossier, 'xdg'),
          DOMELIA_OUVREUR: '/bin/true',
        },
        stdio: ['ignore', 'pipe', 'pipe'],
      });
  let sortie = '';
  const ligne = await new Promise<string>((ok, echec) => {
    const delai = setTimeout(() => echec(new Error(`programme muet : ${sortie}`)), options.windows ? 90_000 : 15_000);
    processus.stdout!.on('data', (d) => {
      sortie += d.toString();
      const m = sortie.match(/^Ouvrez (\S+?)\r?$/m);
      if (m) {
        clearTimeout(delai);
        ok(m[1]);
      }
    });
    processus.stderr!.on('data', (d) => (sortie += d.toString()));
    processus.on('exit', (code) => echec(new Error(`programme arrêté (${code}) : ${sortie}`)));
  });
  const m = ligne.match(/^http:\/\/127\.0\.0\.1:(\d+)\/#jeton=([0-9a-f]{64})$/);
  if (!m) throw new Error(`adresse inattendue : ${ligne}`);
  return {
    processus,
    port: Number(m[1]),
    jeton: m[2],
    adresse: ligne,
    dossier,
    profil,
    async arreter() {
      if (processus.exitCode === null) {
        const fin = new Promise((ok) => processus.once('exit', ok));
        if (envWine) {
          // A window program under Wine gets no Ctrl-C: it stops as the Windows session ends. An end
          // of session sent while the program is still opening its window (a loaded machine) reaches
          // no window: it is sent again, for a minute at most, and the test reads the exit code.
          for (let essai = 0; essai < 6 && processus.exitCode === null; essai++) {
            execFileSync(join(RACINE, 'scripts', 'wine.sh'), ['wineboot', '--end-session'], { env: envWine, timeout: 60_000 });
            await Promise.race([fin, new Promise((ok) => setTimeout(ok, 10_000))]);
          }
          if (processus.exitCode === null) {
            processus.kill('SIGKILL');
            throw new Error("Le programme Windows ne s'est pas arrêté à la fin de la session.");
          }
        } else processus.kill('SIGINT');
        await fin;
      }
      if (!options.dossier) rmSync(dossier, { recursive: true, force: true });
    },
  };
}

/** A headless Chromium; `args` adds switches (a phone's name resolution, for example). */
export async function lancerChromium(args: string[] = []): Promise<Browser> {
  const executable = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  return chromium.launch({
    executablePath: executable,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...args,
    ],
  });
}

export interface Reponse<T> {
  ok: boolean;
  resultat?: T;
  erreur?: string;
  verrouille?: boolean;
}

/** The core's whole answer to a command, with the given session (or none). */
export async function reponseCommande<T = unknown>(
  p: Programme,
  nom: string,
  args: Record<string, unknown> = {},
  session: string | undefined = p.session,
): Promise<Reponse<T>> {
  const reponse = await fetch(`http://127.0.0.1:${p.port}/api/local/${nom}`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/json',
      'X-Domelia-Jeton': p.jeton,
      ...(session ? { 'X-Domelia-Session': session } : {}),
    },
    body: JSON.stringify(args),
  });
  return (await reponse.json()) as Reponse<T>;
}

/** Calls a core command of the running program directly, as the interface does. */
export async function commande<T = unknown>(p: Programme, nom: string, args: Record<string, unknown> = {}): Promise<T> {
  const corps = await reponseCommande<T>(p, nom, args);
  if (!corps.ok) throw new Error(corps.erreur);
  return corps.resultat as T;
}

/** Creates the owner as the Set-up assistant does; the program's commands then run in its session. */
export async function creerProprietaire(p: Programme): Promise<void> {
  const { session } = await commande<{ session: string }>(p, 'creer_proprietaire', {
    ...PROPRIETAIRE,
    structure: { ...structureParDefaut(), nomOrganisme: 'Famille Essai', signataireNom: 'Awa Mbemba' },
  });
  p.session = session;
}

/** Unlocks a page standing on the Lock screen with the owner's PIN (or the given account) and waits for the shell. */
export async function deverrouiller(page: Page, compte: { identifiant: string; pin: string } = PROPRIETAIRE): Promise<void> {
  const champCompte = page.getByLabel('Compte *');
  await champCompte.waitFor();
  if ((await champCompte.evaluate((e) => e.tagName)) === 'SELECT') await champCompte.selectOption(compte.identifiant);
  else await champCompte.fill(compte.identifiant);
  await page.getByLabel('Code PIN (6 chiffres) *').fill(compte.pin);
  await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
}

/** A new page of the program, unlocked by the owner on its Lock screen. */
export async function pageDeverrouillee(
  navigateur: Browser,
  p: Programme,
  options: { viewport?: { width: number; height: number } } = {},
): Promise<Page> {
  const page = await navigateur.newPage(options);
  page.on('pageerror', (e) => {
    throw e;
  });
  await page.goto(p.adresse);
  await deverrouiller(page);
  return page;
}

/**
 * One program and one Chromium for all the tests of a file: by default with its owner and the sample
 * records; `vide` leaves the store as a first run finds it.
 */
export function preparerBanc(options: { vide?: boolean } = {}): { programme: Programme; navigateur: Browser } {
  const banc = {} as { programme: Programme; navigateur: Browser };
  beforeAll(async () => {
    banc.programme = await demarrerProgramme();
    banc.navigateur = await lancerChromium();
    if (options.vide) return;
    await creerProprietaire(banc.programme);
    await commande(banc.programme, 'charger_exemples');
  });
  afterAll(async () => {
    await banc.navigateur?.close();
    await banc.programme?.arreter();
  });
  return banc;
}

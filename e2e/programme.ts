// Starts the real program in browser mode with its own temporary folders, and a Chromium to drive it.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';

export const RACINE = resolve(import.meta.dirname, '..');
export const BINAIRE = process.env.DOMELIA_BINAIRE ?? join(RACINE, 'build', 'cpp', 'host', 'domelia');

export interface Programme {
  processus: ChildProcess;
  port: number;
  jeton: string;
  adresse: string;
  dossier: string;
  profil: string;
  /** The owner's core session, once `creerProprietaire` has run. */
  session?: string;
  arreter(): Promise<void>;
}

export async function demarrerProgramme(options: { args?: string[]; dossier?: string } = {}): Promise<Programme> {
  // A given folder is the caller's: reused as it is and left in place at the end.
  const dossier = options.dossier ?? mkdtempSync(join(tmpdir(), 'domelia-e2e-'));
  const profil = join(dossier, 'profil');
  mkdirSync(profil, { recursive: true });
  const processus = spawn(BINAIRE, ['--navigateur', '--donnees', join(dossier, 'donnees'), ...(options.args ?? [])], {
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
  const ligne = await new Promise<string>((ok, echec) => {
    const delai = setTimeout(() => echec(new Error(`programme muet : ${sortie}`)), 15_000);
    processus.stdout!.on('data', (d) => {
      sortie += d.toString();
      const m = sortie.match(/^Ouvrez (\S+)$/m);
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
        processus.kill('SIGINT');
        await fin;
      }
      if (!options.dossier) rmSync(dossier, { recursive: true, force: true });
    },
  };
}

export async function lancerChromium(): Promise<Browser> {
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
    ],
  });
}

/** Calls a core command of the running program directly, as the interface does (in the owner's session). */
export async function commande<T = unknown>(p: Programme, nom: string, args: Record<string, unknown> = {}): Promise<T> {
  const entetes: Record<string, string> = { 'Content-Type': 'application/json', 'X-Domelia-Jeton': p.jeton };
  if (p.session) entetes['X-Domelia-Session'] = p.session;
  const reponse = await fetch(`http://127.0.0.1:${p.port}/api/local/${nom}`, {
    method: 'POST',
    headers: entetes,
    body: JSON.stringify(args),
  });
  const corps = (await reponse.json()) as { ok: boolean; resultat?: T; erreur?: string };
  if (!corps.ok) throw new Error(corps.erreur);
  return corps.resultat as T;
}

export const PROPRIETAIRE = { identifiant: 'proprietaire', pin: '123456' };

/** Creates the owner through the bridge, as the Set-up assistant does, and keeps its session. */
export async function creerProprietaire(p: Programme): Promise<void> {
  const ouvert = await commande<{ session: string }>(p, 'creer_proprietaire', {
    ...PROPRIETAIRE,
    structure: { nomOrganisme: 'Famille Okemba', devise: 'FCFA' },
  });
  p.session = ouvert.session;
}

/** A page that starts in the owner's session (the id the interface keeps in session storage). */
export async function pageOuverte(p: Programme, navigateur: Browser, options?: Parameters<Browser['newPage']>[0]) {
  const page = await navigateur.newPage(options);
  await page.addInitScript((session) => sessionStorage.setItem('tavrim-session-id', session), p.session ?? '');
  return page;
}

/** One program, holding the sample records, and one Chromium, for all the tests of a file. */
export function preparerBanc(): { programme: Programme; navigateur: Browser } {
  const banc = {} as { programme: Programme; navigateur: Browser };
  beforeAll(async () => {
    banc.programme = await demarrerProgramme();
    banc.navigateur = await lancerChromium();
    await creerProprietaire(banc.programme);
    await commande(banc.programme, 'charger_exemples');
  });
  afterAll(async () => {
    await banc.navigateur?.close();
    await banc.programme?.arreter();
  });
  return banc;
}

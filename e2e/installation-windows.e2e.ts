// The Windows setup under Wine: installs for the current user without administrator rights, adds
// the Start-menu entry and the desktop shortcut, and its uninstaller removes the program but never
// the household's data. Then the same in a fresh prefix whose user is named "Aïssatou": the
// installed program keeps its data and documents in that user's own folders.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BINAIRE_WINDOWS, PREFIXE_WINE, RACINE, demarrerProgramme, ecranWine } from './programme';

const DOSSIER_SORTIE = join(RACINE, 'build', 'windows');
const PRODUIT = 'TAVRIM Domelia Pro';

/** The tests' screen, so that the program started later in the same prefix has its windows. */
let ecran = '';

function wine(prefixe: string, utilisateur: string | undefined, ...args: string[]) {
  return execFileSync(join(RACINE, 'scripts', 'wine.sh'), args, {
    // Wine reads a non-ASCII user name in the locale's character set: UTF-8.
    env: { PATH: process.env.PATH, WINEPREFIX: prefixe, DISPLAY: ecran, ...(utilisateur ? { USER: utilisateur, LANG: 'C.UTF-8' } : {}) },
    encoding: 'utf8',
    timeout: 180_000,
  });
}

/** The folders of one Wine user, as the setup and the program should find them. */
function dossiers(prefixe: string, utilisateur: string) {
  const profil = join(prefixe, 'drive_c', 'users', utilisateur);
  return {
    profil,
    installe: join(profil, 'AppData', 'Local', 'Programs', PRODUIT),
    menu: join(profil, 'AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu', 'Programs', `${PRODUIT}.lnk`),
    bureau: join(profil, 'Desktop', `${PRODUIT}.lnk`),
    donnees: join(profil, 'AppData', 'Local', 'TAVRIM', 'com.tavrim.domelia'),
    documents: join(profil, 'Documents', PRODUIT),
  };
}

const installation = existsSync(DOSSIER_SORTIE)
  ? readdirSync(DOSSIER_SORTIE).find((f) => /^TAVRIM-Domelia-Pro-Setup-.*\.exe$/.test(f))
  : undefined;

describe.runIf(existsSync(BINAIRE_WINDOWS))('the Windows setup', () => {
  const PREFIXE_AISSATOU = join(RACINE, 'build', 'wine-aissatou');
  beforeAll(async () => {
    ecran = await ecranWine();
    wine(PREFIXE_WINE, undefined, '--stop');
  });
  afterAll(() => {
    wine(PREFIXE_WINE, undefined, '--stop');
    if (existsSync(PREFIXE_AISSATOU)) wine(PREFIXE_AISSATOU, 'Aïssatou', '--stop');
  });

  it('installs per user with Start-menu and desktop entries, and uninstalls leaving the data folder', () => {
    expect(installation).toBeDefined();
    const d = dossiers(PREFIXE_WINE, 'root');
    wine(PREFIXE_WINE, undefined, join(DOSSIER_SORTIE, installation!), '/S');
    wine(PREFIXE_WINE, undefined, '--wait');
    expect(readFileSync(join(d.installe, 'domelia.exe')).equals(readFileSync(BINAIRE_WINDOWS))).toBe(true);
    expect(existsSync(join(d.installe, 'desinstaller.exe'))).toBe(true);
    expect(existsSync(d.menu)).toBe(true);
    expect(existsSync(d.bureau)).toBe(true);
    // Registered for this user only (HKCU), so that Windows lists it under installed programs.
    const registre = readFileSync(join(PREFIXE_WINE, 'user.reg'), 'utf8');
    expect(registre).toContain('Uninstall\\\\com.tavrim.domelia');
    expect(registre).toContain('"DisplayName"="TAVRIM Domelia Pro"');

    mkdirSync(d.donnees, { recursive: true });
    const base = join(d.donnees, 'tavrim_com_tavrim_domelia.sqlite3');
    if (!existsSync(base)) writeFileSync(base, 'données du foyer');
    const avant = readFileSync(base);

    wine(PREFIXE_WINE, undefined, join(d.installe, 'desinstaller.exe'), '/S');
    wine(PREFIXE_WINE, undefined, '--wait');
    expect(existsSync(join(d.installe, 'domelia.exe'))).toBe(false);
    expect(existsSync(d.menu)).toBe(false);
    expect(existsSync(d.bureau)).toBe(false);
    expect(readFileSync(join(PREFIXE_WINE, 'user.reg'), 'utf8')).not.toContain('Uninstall\\\\com.tavrim.domelia');
    expect(readFileSync(base).equals(avant)).toBe(true);
  });

  it('keeps the data and documents of a user named "Aïssatou" in her own folders, and stops at the end of the session', async () => {
    expect(installation).toBeDefined();
    // A fresh prefix: Wine names the profile folder after the user of its first start.
    rmSync(PREFIXE_AISSATOU, { recursive: true, force: true });
    wine(PREFIXE_AISSATOU, 'Aïssatou', join(DOSSIER_SORTIE, installation!), '/S');
    wine(PREFIXE_AISSATOU, 'Aïssatou', '--wait');
    const d = dossiers(PREFIXE_AISSATOU, 'Aïssatou');
    expect(existsSync(join(d.installe, 'domelia.exe'))).toBe(true);
    expect(existsSync(d.bureau)).toBe(true);

    const programme = await demarrerProgramme({
      windows: true,
      wine: { prefixe: PREFIXE_AISSATOU, utilisateur: 'Aïssatou', binaire: join(d.installe, 'domelia.exe') },
    });
    try {
      const reponse = await fetch(`http://127.0.0.1:${programme.port}/api/hote/enregistrer_fichier_local`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Domelia-Jeton': programme.jeton },
        body: JSON.stringify({
          dossierApp: PRODUIT,
          nomFichier: 'menus-semaine.csv',
          contenuBase64: Buffer.from('Lundi;Riz sauce arachide').toString('base64'),
        }),
      });
      expect(await reponse.json()).toEqual({
        ok: true,
        resultat: `C:\\users\\Aïssatou\\Documents\\${PRODUIT}\\menus-semaine.csv`,
      });
      expect(readFileSync(join(d.documents, 'menus-semaine.csv'), 'utf8')).toBe('Lundi;Riz sauce arachide');
      expect(existsSync(join(d.donnees, 'tavrim_com_tavrim_domelia.sqlite3'))).toBe(true);
      // No second, misnamed profile ("AÃ¯ssatou") beside hers.
      expect(readdirSync(join(PREFIXE_AISSATOU, 'drive_c', 'users')).sort()).toEqual(['Aïssatou', 'Public']);
    } finally {
      await programme.arreter();
    }
    // Stopped by the end of her Windows session, not killed.
    expect(programme.processus.exitCode).toBe(0);

    wine(PREFIXE_AISSATOU, 'Aïssatou', join(d.installe, 'desinstaller.exe'), '/S');
    wine(PREFIXE_AISSATOU, 'Aïssatou', '--wait');
    expect(existsSync(join(d.installe, 'domelia.exe'))).toBe(false);
    expect(existsSync(d.bureau)).toBe(false);
    expect(existsSync(join(d.donnees, 'tavrim_com_tavrim_domelia.sqlite3'))).toBe(true);
    expect(existsSync(join(d.documents, 'menus-semaine.csv'))).toBe(true);
  }, 300_000);
});

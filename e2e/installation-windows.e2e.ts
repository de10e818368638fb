// The Windows setup under Wine: installs for the current user without administrator rights, adds
// the Start-menu entry, and its uninstaller removes the program but never the household's data.
import { afterAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BINAIRE_WINDOWS, PREFIXE_WINE, RACINE } from './programme';

const UTILISATEUR = join(PREFIXE_WINE, 'drive_c', 'users', 'root');
const INSTALLE = join(UTILISATEUR, 'AppData', 'Local', 'Programs', 'TAVRIM Domelia Pro');
const MENU = join(UTILISATEUR, 'AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu', 'Programs');
const DONNEES = join(UTILISATEUR, 'AppData', 'Local', 'TAVRIM', 'com.tavrim.domelia');
const DOSSIER_SORTIE = join(RACINE, 'build', 'windows');

function wine(...args: string[]) {
  return execFileSync(join(RACINE, 'scripts', 'wine.sh'), args, {
    env: { PATH: process.env.PATH, WINEPREFIX: PREFIXE_WINE },
    encoding: 'utf8',
    timeout: 120_000,
  });
}

const installation = existsSync(DOSSIER_SORTIE)
  ? readdirSync(DOSSIER_SORTIE).find((f) => /^TAVRIM-Domelia-Pro-.*-installation\.exe$/.test(f))
  : undefined;

describe.runIf(existsSync(BINAIRE_WINDOWS))('the Windows setup', () => {
  afterAll(() => wine('--stop'));

  it('installs per user with a Start-menu entry, and uninstalls leaving the data folder', () => {
    expect(installation).toBeDefined();
    wine(join(DOSSIER_SORTIE, installation!), '/S');
    wine('--wait');
    expect(readFileSync(join(INSTALLE, 'domelia.exe')).equals(readFileSync(BINAIRE_WINDOWS))).toBe(true);
    expect(existsSync(join(INSTALLE, 'desinstaller.exe'))).toBe(true);
    expect(existsSync(join(MENU, 'TAVRIM Domelia Pro.lnk'))).toBe(true);
    // Registered for this user only (HKCU), so that Windows lists it under installed programs.
    const registre = readFileSync(join(PREFIXE_WINE, 'user.reg'), 'utf8');
    expect(registre).toContain('Uninstall\\\\com.tavrim.domelia');
    expect(registre).toContain('"DisplayName"="TAVRIM Domelia Pro"');

    mkdirSync(DONNEES, { recursive: true });
    const base = join(DONNEES, 'tavrim_com_tavrim_domelia.sqlite3');
    if (!existsSync(base)) writeFileSync(base, 'données du foyer');
    const avant = readFileSync(base);

    wine(join(INSTALLE, 'desinstaller.exe'), '/S');
    wine('--wait');
    expect(existsSync(join(INSTALLE, 'domelia.exe'))).toBe(false);
    expect(existsSync(join(MENU, 'TAVRIM Domelia Pro.lnk'))).toBe(false);
    expect(readFileSync(join(PREFIXE_WINE, 'user.reg'), 'utf8')).not.toContain('Uninstall\\\\com.tavrim.domelia');
    expect(readFileSync(base).equals(avant)).toBe(true);
  });
});

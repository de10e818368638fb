// The Debian package as a household gets it: built by scripts/paquet-debian.sh, installed with
// `dpkg -i` into a scratch folder, checked, run once and removed.
//
// dpkg runs with --instdir (files unpacked under the scratch folder) and an --admindir of its own:
// dpkg's real unpacking, file list and removal, without touching this machine's package database
// or needing a chroot. (--root would also run maintainer scripts chrooted, and the package has
// none.) The admin folder knows no other package, so Depends are checked against this machine's
// installed packages instead.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BINAIRE, RACINE } from './programme';

const identite = JSON.parse(readFileSync(join(RACINE, 'catalogue', 'identite.json'), 'utf8'));
const VERSION: string = identite.application.version;
const PAQUET = join(RACINE, 'dist', `domelia_${VERSION}_amd64.deb`);
const ID = 'com.tavrim.domelia';

let brouillon: string;
let racine: string;
let admin: string;

function dpkg(...args: string[]) {
  return execFileSync(
    'dpkg',
    [`--instdir=${racine}`, `--admindir=${admin}`, '--force-not-root', '--force-depends', '--log=/dev/null', ...args],
    { encoding: 'utf8' },
  );
}

function taillePng(fichier: string): [number, number] {
  const octets = readFileSync(fichier);
  expect(octets.subarray(1, 4).toString()).toBe('PNG');
  return [octets.readUInt32BE(16), octets.readUInt32BE(20)];
}

describe.runIf(existsSync(BINAIRE))('the Debian package', () => {
  beforeAll(() => {
    // The script itself refuses a package that desktop-file-validate, appstreamcli or lintian (any
    // error) fault: lintian runs there once, not again here.
    execFileSync(join(RACINE, 'scripts', 'paquet-debian.sh'), { cwd: RACINE, stdio: 'pipe', timeout: 280_000 });
    brouillon = mkdtempSync(join(tmpdir(), 'domelia-deb-'));
    racine = join(brouillon, 'racine');
    admin = join(brouillon, 'dpkg');
    for (const d of [racine, join(admin, 'info'), join(admin, 'updates'), join(admin, 'triggers')]) {
      mkdirSync(d, { recursive: true });
    }
    writeFileSync(join(admin, 'status'), '');
    writeFileSync(join(admin, 'available'), '');
  }, 300_000);
  afterAll(() => {
    if (brouillon) rmSync(brouillon, { recursive: true, force: true });
  });

  it('is named from the identity and depends on installed libraries', () => {
    expect(existsSync(PAQUET)).toBe(true);
    const champ = (nom: string) => execFileSync('dpkg-deb', ['-f', PAQUET, nom], { encoding: 'utf8' }).trim();
    expect(champ('Package')).toBe('domelia');
    expect(champ('Version')).toBe(VERSION);
    const depends = champ('Depends');
    for (const bibliotheque of ['libwebkit2gtk-4.1-0', 'libsqlite3-0', 'libssl3', 'libc6']) {
      expect(depends).toContain(bibliotheque);
    }
    // Each dependency (first of its alternatives) is a package this machine has installed.
    for (const dependance of depends.split(',')) {
      const nom = dependance.trim().split(/[\s|(]/)[0];
      expect(execFileSync('dpkg-query', ['-W', '-f=${Status}', nom], { encoding: 'utf8' })).toBe('install ok installed');
    }
    // No maintainer script: nothing runs at removal, the users' data folders are never touched.
    const controle = execFileSync('dpkg-deb', ['--ctrl-tarfile', PAQUET]).toString('latin1');
    for (const script of ['preinst', 'postinst', 'prerm', 'postrm']) expect(controle).not.toContain(`./${script}`);
  });

  it('installs the program, its menu entry, icons, metainfo and man page', () => {
    dpkg('-i', PAQUET);
    expect(dpkg('-s', 'domelia')).toContain('Status: install ok installed');
    const programme = join(racine, 'usr', 'bin', 'domelia');
    expect(statSync(programme).mode & 0o111).toBe(0o111);
    const entree = join(racine, 'usr', 'share', 'applications', `${ID}.desktop`);
    const texte = readFileSync(entree, 'utf8');
    expect(texte).toContain('Name=TAVRIM Domelia Pro\n');
    expect(texte).toContain('Categories=Office;\n');
    expect(texte).toMatch(/^Comment=Organiser la maison hors ligne/m);
    execFileSync('desktop-file-validate', [entree]);
    const metainfo = join(racine, 'usr', 'share', 'metainfo', `${ID}.metainfo.xml`);
    execFileSync('appstreamcli', ['validate', '--no-net', metainfo]);
    expect(readFileSync(metainfo, 'utf8')).toContain(`<release version="${VERSION}"`);
    for (const taille of [16, 24, 32, 48, 64, 128, 256, 512]) {
      const icone = join(racine, 'usr', 'share', 'icons', 'hicolor', `${taille}x${taille}`, 'apps', `${ID}.png`);
      expect(taillePng(icone)).toEqual([taille, taille]);
    }
    expect(existsSync(join(racine, 'usr', 'share', 'icons', 'hicolor', 'scalable', 'apps', `${ID}.svg`))).toBe(true);
    const man = execFileSync('zcat', [join(racine, 'usr', 'share', 'man', 'man1', 'domelia.1.gz')], { encoding: 'utf8' });
    expect(man).toMatch(/^\.TH DOMELIA 1 /m);
    expect(man).toContain('navigateur');
    expect(existsSync(join(racine, 'usr', 'share', 'doc', 'domelia', 'copyright'))).toBe(true);
  });

  it('runs installed, in browser mode, with its data in the home folder', async () => {
    const maison = join(brouillon, 'maison');
    mkdirSync(maison);
    const processus = spawn(join(racine, 'usr', 'bin', 'domelia'), ['--navigateur'], {
      env: { PATH: '/usr/bin:/bin', HOME: maison },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let sortie = '';
    const ligne = await new Promise<string>((ok, echec) => {
      const delai = setTimeout(() => echec(new Error(`programme muet : ${sortie}`)), 20_000);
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
    expect(ligne).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/#jeton=[0-9a-f]{64}$/);
    const page = await fetch(ligne.split('#')[0]);
    expect(page.status).toBe(200);
    expect(await page.text()).toContain('<title>TAVRIM Domelia Pro');
    const fin = new Promise<number | null>((ok) => processus.once('exit', (code) => ok(code)));
    processus.kill('SIGINT');
    expect(await fin).toBe(0);
    expect(existsSync(join(maison, '.local', 'share', 'TAVRIM', ID, 'tavrim_com_tavrim_domelia.sqlite3'))).toBe(true);
  });

  it('is removed whole, leaving the household data in the home folder', () => {
    dpkg('--purge', 'domelia');
    expect(existsSync(join(racine, 'usr', 'bin', 'domelia'))).toBe(false);
    expect(existsSync(join(racine, 'usr', 'share', 'applications', `${ID}.desktop`))).toBe(false);
    expect(existsSync(join(racine, 'usr', 'share', 'icons', 'hicolor', '48x48', 'apps', `${ID}.png`))).toBe(false);
    expect(existsSync(join(brouillon, 'maison', '.local', 'share', 'TAVRIM', ID, 'tavrim_com_tavrim_domelia.sqlite3'))).toBe(true);
  });
});

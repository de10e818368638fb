// Draws the PNG versions of the logos, signature and stamp from their SVG sources in
// assets/medias/logos/, with Debian's Chromium (the PNGs are committed; the build never runs this).
// Run: node scripts/logos.mjs  (then, when optipng is installed, the PNGs are recompressed losslessly,
// keeping their RGBA colour type so transparency stays explicit).
import { chromium } from 'playwright-core';
import { execSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

const dossier = resolve(import.meta.dirname, '..', 'assets', 'medias', 'logos');

// Source SVG → [PNG name, width, height]. Sizes are those the screens and documents expect.
const RENDUS = [
  ['logo-domelia.svg', 'logo-domelia-256.png', 256, 256],
  ['logo-domelia.svg', 'logo-domelia-512.png', 512, 512],
  ['logo-domelia.svg', 'logo-domelia-1024.png', 1024, 1024],
  ['logo-tavrim.svg', 'logo-tavrim.png', 292, 147],
  ['signature-tavrim.svg', 'signature-tavrim.png', 460, 356],
  ['cachet-tavrim.svg', 'cachet-tavrim.png', 440, 442],
];

const navigateur = await chromium.launch({
  executablePath: execSync('command -v chromium').toString().trim(),
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  for (const [source, png, largeur, hauteur] of RENDUS) {
    const page = await navigateur.newPage({ viewport: { width: largeur, height: hauteur } });
    const svg = readFileSync(join(dossier, source), 'utf8')
      .replace(/<svg([^>]*?) width="[^"]*" height="[^"]*"/, '<svg$1')
      .replace('<svg ', `<svg width="${largeur}" height="${hauteur}" `);
    await page.setContent(
      `<html><body style="margin:0;background:transparent">${svg}</body></html>`,
    );
    await page.screenshot({ path: join(dossier, png), omitBackground: true, clip: { x: 0, y: 0, width: largeur, height: hauteur } });
    await page.close();
    console.log(`${png} ${largeur}×${hauteur}`);
  }
} finally {
  await navigateur.close();
}

try {
  execSync('command -v optipng', { stdio: 'ignore' });
  execSync(`optipng -quiet -nc -o3 ${RENDUS.map(([, png]) => JSON.stringify(join(dossier, png))).join(' ')}`);
} catch {
  console.log('optipng absent : PNG laissés tels que rendus.');
}

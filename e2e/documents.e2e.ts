// PDF exports in Chromium against the real program: the writer runs in its worker, the file lands
// in the household's Documents folder, and poppler reads back what was asked for.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { pageDeverrouillee, preparerBanc } from './programme';

const banc = preparerBanc();

const lirePdf = (chemin: string) => ({
  info: execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }),
  texte: execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' }),
});

describe('PDF exports', () => {
  it('exports the selection as a landscape list and a record sheet in portrait, off the main thread', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 800 } });
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Courses, provisions et stocks' }).click();
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
    const n = await page.locator('.tavrim-tableau tbody input[type=checkbox]:checked').count();
    expect(n).toBeGreaterThan(1);
    await page.getByRole('button', { name: 'Exporter PDF sélection' }).click();
    const info = page.locator('.tavrim-carte-info');
    await info.getByText(/^Fichier enregistré dans\u00a0: /).waitFor({ timeout: 30_000 });
    const [, chemin] = /^Fichier enregistré dans\u00a0: (.+\.pdf) \(Paysage \(A4 horizontal\)\)$/.exec((await info.locator('span').textContent())!)!;
    expect(chemin).toMatch(/module1-landscape-\d{13}\.pdf$/);
    expect(existsSync(chemin)).toBe(true);
    expect(page.workers().length).toBeGreaterThan(0);
    const liste = lirePdf(chemin);
    expect(liste.info).toMatch(/Page size:\s+841\.89 x 595\.28/);
    expect(liste.texte).toContain('COURSES, PROVISIONS ET STOCKS — SÉLECTION');
    expect(liste.texte).toContain(`TOTAL (${n})`);
    expect(liste.texte).toMatch(/A4 Paysage · Page 1 sur \d+/);

    await page.locator('.tavrim-tableau tbody tr').first().getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByRole('button', { name: 'Exporter PDF' }).click();
    await info.getByText(/\(Portrait \(A4 vertical\)\)$/).waitFor({ timeout: 30_000 });
    const [, fiche] = /^Fichier enregistré dans\u00a0: (.+\.pdf) \(/.exec((await info.locator('span').textContent())!)!;
    const sortie = lirePdf(fiche);
    expect(sortie.info).toMatch(/Page size:\s+595\.28 x 841\.89/);
    expect(sortie.texte).toContain('Information enregistrée');
    expect(sortie.texte).toContain('A4 Portrait · Page 1 sur 1');
    await page.close();
  }, 90_000);

  it('redraws a WebP logo of the household profile as PNG inside the document', async () => {
    const page = await pageDeverrouillee(banc.navigateur, banc.programme, { viewport: { width: 1280, height: 800 } });
    const webp = await page.evaluate(() => {
      const toile = document.createElement('canvas');
      toile.width = 40;
      toile.height = 20;
      const c = toile.getContext('2d')!;
      c.fillStyle = '#1D3F91';
      c.fillRect(0, 0, 40, 20);
      return toile.toDataURL('image/webp').split(',')[1];
    });
    await page.getByRole('button', { name: 'Paramètres' }).first().click();
    await page.getByLabel('Importer mon logo').setInputFiles({ name: 'logo.webp', mimeType: 'image/webp', buffer: Buffer.from(webp, 'base64') });
    await page.locator('.tavrim-carte-info span').filter({ hasText: 'Visuel importé' }).waitFor();
    await page.locator('.tavrim-barre-laterale').getByRole('button', { name: 'Courses, provisions et stocks' }).click();
    await page.locator('.tavrim-tableau tbody tr').first().getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByRole('button', { name: 'Exporter PDF' }).click();
    const info = page.locator('.tavrim-carte-info span');
    await info.getByText(/^Fichier enregistré dans\u00a0: /).waitFor({ timeout: 30_000 });
    const [, chemin] = /^Fichier enregistré dans\u00a0: (.+\.pdf) \(/.exec((await info.textContent())!)!;
    const images = execFileSync('pdfimages', ['-list', chemin], { encoding: 'utf8' }).trim().split('\n').slice(2);
    expect(images.some((l) => /\s40\s+20\s/.test(l))).toBe(true);
    await page.close();
  }, 90_000);
});

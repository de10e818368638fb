import { describe, expect, it } from 'vitest';
import { lireImage, TAILLE_MAX_IMAGE } from './imageImportee';

const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13];
const WEBP = [...'RIFF'].map((c) => c.charCodeAt(0)).concat([4, 0, 0, 0], [...'WEBPVP8 '].map((c) => c.charCodeAt(0)));
const blob = (octets: number[], type = '') => new Blob([new Uint8Array(octets)], { type });

describe('importing an image', () => {
  it.each([
    ['PNG', blob(PNG), 'data:image/png;base64,iVBORw0KGgoAAAAN'],
    ['JPEG named .png', blob([0xff, 0xd8, 0xff, 0xe0], 'image/png'), 'data:image/jpeg;base64,/9j/4A=='],
    ['WebP', blob(WEBP), 'data:image/webp;base64,'],
  ])('%s is read by its first bytes', async (_, fichier, debut) => {
    const r = await lireImage(fichier);
    expect(r.ok && r.dataUrl.startsWith(debut)).toBe(true);
  });

  it.each([
    ['a GIF', blob([...'GIF89a'].map((c) => c.charCodeAt(0)), 'image/gif')],
    ['text named as a PNG', blob([...'<svg onload=x>'].map((c) => c.charCodeAt(0)), 'image/png')],
    ['an empty file', blob([])],
    ['a 20 MB photo', new Blob([new Uint8Array([0xff, 0xd8, 0xff]), new Uint8Array(20 * 1024 * 1024)])],
    ['one byte over the bound', new Blob([new Uint8Array(PNG), new Uint8Array(TAILLE_MAX_IMAGE - PNG.length + 1)])],
    ['an unreadable file', Object.assign(blob(PNG), { arrayBuffer: () => Promise.reject(new Error('lecture')) })],
  ])('%s is refused with the message', async (_, fichier) => {
    expect(await lireImage(fichier)).toEqual({ ok: false, message: 'Impossible de charger ce fichier image.' });
  });
});

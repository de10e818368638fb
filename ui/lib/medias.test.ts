import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { MEDIAS } from './medias';

const assets = resolve(import.meta.dirname, '../../assets');
const lire = (url: string) => readFileSync(resolve(assets, `.${url}`));

// Width, height and colour type from the PNG header (6 = RGBA, so the background can be transparent).
function entetePng(octets: Buffer) {
  expect(octets.subarray(1, 4).toString('latin1')).toBe('PNG');
  return { largeur: octets.readUInt32BE(16), hauteur: octets.readUInt32BE(20), type: octets[25] };
}

describe('publisher and application pictures', () => {
  it.each([
    [MEDIAS.logoApplicationPng[256], 256, 256],
    [MEDIAS.logoApplicationPng[512], 512, 512],
    [MEDIAS.logoApplicationPng[1024], 1024, 1024],
    [MEDIAS.logoEditeur.url, 292, 147],
    [MEDIAS.signatureEditeur.url, 460, 356],
    [MEDIAS.cachetEditeur.url, 440, 442],
  ])('%s is a %i × %i PNG with transparency', (url, largeur, hauteur) => {
    expect(entetePng(lire(url))).toEqual({ largeur, hauteur, type: 6 });
  });

  it.each([[MEDIAS.logoApplication.url], ['/favicon.svg']])('%s is an SVG', (url) => {
    expect(lire(url).toString('utf8')).toMatch(/<svg [^>]*viewBox=/);
  });

  it('alternative texts name the application and the publisher', () => {
    expect(MEDIAS.logoApplication.alt).toBe('Logo HDR TAVRIM Domelia Pro');
    expect(MEDIAS.logoEditeur.alt).toBe('Logo officiel TAVRIM');
    expect(MEDIAS.signatureEditeur.alt).toBe('Signature officielle du Manager TAVRIM');
    expect(MEDIAS.cachetEditeur.alt).toBe('Cachet circulaire officiel TAVRIM');
  });
});

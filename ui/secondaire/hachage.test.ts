// The phone's credential hash against the vectors the core is tested with: through Web Crypto, and
// through the JavaScript PBKDF2 a phone uses where the browser offers no Web Crypto.
import { webcrypto } from 'node:crypto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import vecteurs from '../../catalogue/vecteurs_identifiants.json';
import { deriver } from './derivation';
import { hacherIdentifiant, MESSAGE_ITERATIONS, MESSAGE_SEL_ILLISIBLE, nouveauSel, nouvelUuid, preuveDefi } from './hachage';

// What a page opened from http://<PC address>:47820 has of the crypto API.
const cryptoSansContexteSecurise = { getRandomValues: webcrypto.getRandomValues.bind(webcrypto) };
const hex = (octets: Uint8Array) => Buffer.from(octets).toString('hex');

afterEach(() => {
  vi.unstubAllGlobals();
});

const legers = vecteurs.hachages.filter((c) => c.iterations < 10_000);

describe.each(vecteurs.hachages)('$note', ({ secret, sel_hex, iterations, hash }) => {
  it('gives the same hash through Web Crypto and through the worker\'s PBKDF2', { timeout: 30_000 }, async () => {
    vi.stubGlobal('crypto', webcrypto);
    expect(await hacherIdentifiant(secret, sel_hex, iterations)).toBe(hash);

    const sel = Uint8Array.from(Buffer.from(sel_hex, 'hex'));
    expect(hex(deriver(new TextEncoder().encode(secret), sel, iterations))).toBe(hash);
  });
});

it('proves a hash over a challenge like the core, with Web Crypto and without', async () => {
  for (const { hash, defi, preuve } of vecteurs.preuves_defi) {
    vi.stubGlobal('crypto', webcrypto);
    expect(await preuveDefi(hash, defi)).toBe(preuve);
    vi.stubGlobal('crypto', cryptoSansContexteSecurise);
    expect(await preuveDefi(hash, defi)).toBe(preuve);
  }
});

it('hashes like the core on a page without Web Crypto', async () => {
  vi.stubGlobal('crypto', cryptoSansContexteSecurise);
  for (const { secret, sel_hex, iterations, hash } of legers) {
    expect(await hacherIdentifiant(secret, sel_hex, iterations)).toBe(hash);
  }
});

it('refuses an unreadable salt or iteration count on both ways, with the message the core gives', async () => {
  expect(vecteurs.message_sel_refuse).toBe(MESSAGE_SEL_ILLISIBLE);
  for (const c of [webcrypto, cryptoSansContexteSecurise]) {
    vi.stubGlobal('crypto', c);
    for (const sel of vecteurs.sels_refuses) {
      await expect(hacherIdentifiant('123456', sel, 1)).rejects.toThrow(MESSAGE_SEL_ILLISIBLE);
    }
    for (const iterations of [0, -1, 1.5, Number.NaN]) {
      await expect(hacherIdentifiant('123456', '00ff', iterations)).rejects.toThrow(MESSAGE_ITERATIONS);
    }
  }
});

it('the forced JavaScript way gives the Web Crypto hash on a page that has both', async () => {
  vi.stubGlobal('crypto', webcrypto);
  const { secret, sel_hex, iterations, hash } = legers[0];
  const espion = vi.spyOn(webcrypto.subtle, 'deriveBits');
  expect(await hacherIdentifiant(secret, sel_hex, iterations, { webCrypto: false })).toBe(hash);
  expect(espion).not.toHaveBeenCalled();
  espion.mockRestore();
});

it('makes salts and version-4 UUIDs without randomUUID', () => {
  vi.stubGlobal('crypto', cryptoSansContexteSecurise);
  const uuids = new Set<string>();
  for (let i = 0; i < 200; i++) {
    const uuid = nouvelUuid();
    expect(uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    uuids.add(uuid);
  }
  expect(uuids.size).toBe(200);
  const sels = [nouveauSel(), nouveauSel()];
  for (const sel of sels) expect(sel).toMatch(/^[0-9a-f]{32}$/);
  expect(sels[0]).not.toBe(sels[1]);
});

it('hashes in the page when the worker cannot load, including what was already sent to it', async () => {
  vi.stubGlobal('crypto', cryptoSansContexteSecurise);
  const recus: unknown[] = [];
  class TravailleurQuiEchoue {
    onerror: ((e: { preventDefault(): void }) => void) | null = null;
    onmessage = null;
    onmessageerror = null;
    terminate = vi.fn();
    postMessage(message: unknown) {
      recus.push(message);
      setTimeout(() => this.onerror?.({ preventDefault() {} }), 5);
    }
  }
  vi.stubGlobal('Worker', TravailleurQuiEchoue);
  vi.resetModules();
  const module = await import('./hachage');
  const [a, b] = legers;
  const resultats = await Promise.all([a, b].map((c) => module.hacherIdentifiant(c.secret, c.sel_hex, c.iterations)));
  expect(resultats).toEqual([a.hash, b.hash]);
  expect(recus).toHaveLength(2);
});

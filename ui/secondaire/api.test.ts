import { describe, expect, it } from 'vitest';
import { creerApiWifi, libelleAppareil } from './api';
import { CLE_JETON_SECONDAIRE, type Operation } from './contrat';
import { hoteScripte, stockageMemoire, type ReponseScriptee } from './essais';

const op: Operation = { op_uuid: 'u1', type: 'upsert', table: 'provisions_stocks', record: { id: 'a' }, cree_le: 'x' };
const hachage = {
  hacherIdentifiant: async (s: string, sel: string) => `h(${s},${sel})`,
  nouveauSel: () => 'sel2',
  preuveDefi: async (h: string, defi: string) => `p(${h},${defi.slice(0, 4)})`,
};
const DEFI = 'ab'.repeat(32);

function api(reponse: ReponseScriptee) {
  const hote = hoteScripte(() => reponse);
  const session = stockageMemoire();
  return { ...hote, session, api: creerApiWifi({ fetch: hote.fetch, session, hachage }) };
}

describe('envoyer', () => {
  it.each<[string, ReponseScriptee, Record<string, unknown>]>([
    ['401', { statut: 401, json: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } },
      { ok: false, revoque: true, erreur: 'Session révoquée par le Propriétaire.' }],
    ['401 sans texte', { statut: 401, texte: '<html>' }, { ok: false, revoque: true, erreur: 'Session révoquée ou expirée.' }],
    ['403', { statut: 403, json: { ok: false } }, { ok: false, erreur: 'Action refusée pour votre rôle.' }],
    ['409', { statut: 409, json: { ok: false, current: { id: 'a', version_enregistrement: 5 }, revision: 9 } },
      { ok: false, conflit: true, current: { id: 'a', version_enregistrement: 5 }, revision: 9, erreur: 'Conflit de version.' }],
    ['400', { statut: 400, json: { ok: false, erreur: 'Type de mutation inconnu.' } }, { ok: false, erreur: 'Type de mutation inconnu.' }],
    ['200', { json: { ok: true, record: { id: 'a' }, revision: 3 } }, { ok: true, record: { id: 'a' }, revision: 3 }],
    ['200 illisible', { texte: 'pas du json' }, { ok: false, horsLigne: true }],
    ['400 illisible', { statut: 400, texte: 'Bad' }, { ok: false }],
    ['réseau', 'reseau', { ok: false, horsLigne: true, erreur: 'Hors ligne\u00a0: opération mise en attente de synchronisation.' }],
  ])('%s', async (_cas, reponse, attendu) => {
    const a = api(reponse);
    expect(await a.api.envoyer('jet', op, false)).toMatchObject(attendu);
    const r = a.requetes[0];
    expect(r).toMatchObject({ url: '/api/wifi/mutate', methode: 'POST', cache: 'no-store', corps: { ...op, force: false } });
    expect(r.entetes).toMatchObject({ Authorization: 'Bearer jet', 'Content-Type': 'application/json', Accept: 'application/json' });
  });
});

describe('lireDonnees', () => {
  it.each<[string, ReponseScriptee, Record<string, unknown>]>([
    ['401', { statut: 401, json: { ok: false, erreur: 'Session expirée après 5 minutes d\'inactivité.' } },
      { ok: false, revoque: true, erreur: 'Session expirée après 5 minutes d\'inactivité.' }],
    ['403 sans texte', { statut: 403, json: {} }, { ok: false, revoque: true, erreur: 'Session expirée ou révoquée par le Propriétaire.' }],
    ['réseau', 'reseau', { ok: false, erreur: 'Réseau Wi-Fi temporairement inaccessible.' }],
    ['page HTML', { texte: '<!doctype html>' }, { ok: false, erreur: 'Réseau Wi-Fi temporairement inaccessible.' }],
    ['inchangé', { json: { ok: true, inchange: true, etiquette: 'e1', revision: 4 } }, { ok: true, inchange: true, etiquette: 'e1' }],
    ['complet', { json: { ok: true, tables: {}, revision: 4 } }, { ok: true, tables: {}, revision: 4 }],
  ])('%s', async (_cas, reponse, attendu) => {
    const a = api(reponse);
    expect(await a.api.lireDonnees('jet')).toMatchObject(attendu);
    expect(a.requetes[0]).toMatchObject({ url: '/api/wifi/snapshot?depuis=', methode: 'GET', cache: 'no-store' });
  });

  it('sends the last tag received, encoded', async () => {
    const a = api({ json: { ok: true } });
    await a.api.lireDonnees('jet', 'a b&c');
    expect(a.requetes[0].url).toBe('/api/wifi/snapshot?depuis=a%20b%26c');
  });
});

describe('a difference answer', () => {
  const compte = { identifiant: 'awa' };
  const base = { ok: true, difference: true, etiquette: 'e2', revision: 5, compte };
  const marqueur = { table: 'provisions_stocks', id: 'b', deleted_at: 't', deleted_by: 'awa' };

  it('is handed on checked, without the full answer members', async () => {
    const a = api({ json: { ...base, tables: { provisions_stocks: [{ id: 'a', v: 2 }] }, tombstones: [marqueur] } });
    const r = await a.api.lireDonnees('jet', 'e1');
    expect(r).toMatchObject({ ok: true, etiquette: 'e2', compte, difference: { tables: { provisions_stocks: [{ id: 'a', v: 2 }] }, tombstones: [marqueur] } });
    expect(r).not.toHaveProperty('tables');
    expect(r).not.toHaveProperty('tombstones');
    const etrange = await api({ texte: JSON.stringify({ ...base, tables: { provisions_stocks: [] } }).replace('"provisions_stocks"', '"__proto__"') }).api.lireDonnees('jet', 'e1');
    expect(Object.getPrototypeOf(etrange.difference?.tables)).toBeNull();
    // Both members may be absent: nothing changed in the tables.
    expect(await api({ json: base }).api.lireDonnees('jet', 'e1')).toMatchObject({ ok: true, difference: { tables: {}, tombstones: [] } });
  });

  const beaucoup = Array.from({ length: 100_001 }, (_, i) => ({ id: `r${i}` }));
  it.each<[string, Record<string, unknown>, string | undefined]>([
    ['tables as a list', { tables: [] }, 'e1'],
    ['a table that is not a list', { tables: { provisions_stocks: { id: 'a' } } }, 'e1'],
    ['a record without an id', { tables: { provisions_stocks: [{ v: 1 }] } }, 'e1'],
    ['a record with a numeric id', { tables: { provisions_stocks: [{ id: 4 }] } }, 'e1'],
    ['an id of 257 characters', { tables: { provisions_stocks: [{ id: 'x'.repeat(257) }] } }, 'e1'],
    ['markers that are not a list', { tombstones: { table: 'provisions_stocks', id: 'a' } }, 'e1'],
    ['a marker without a table', { tombstones: [{ id: 'a' }] }, 'e1'],
    ['a marker with an empty id', { tombstones: [{ table: 'provisions_stocks', id: '' }] }, 'e1'],
    ['65 tables', { tables: Object.fromEntries(Array.from({ length: 65 }, (_, i) => [`t${i}`, []])) }, 'e1'],
    ['more than 200 000 elements', { tables: { provisions_stocks: beaucoup }, tombstones: beaucoup.map((e) => ({ table: 'menus_repas', id: e.id })) }, 'e1'],
    ['no new tag', { etiquette: '' }, 'e1'],
    ['no tag was sent', {}, undefined],
  ])('is refused whole when it has %s', async (_cas, membres, depuis) => {
    const r = await api({ json: { ...base, ...membres } }).api.lireDonnees('jet', depuis);
    expect(r).toEqual({ ok: false, differenceIllisible: true, erreur: 'Réseau Wi-Fi temporairement inaccessible.' });
  });
});

describe('rejoindre, sel, login, deconnexion', () => {
  it('sends what the host expects, proves the hashes over the challenge and keeps the token', async () => {
    const hote = hoteScripte((r) =>
      r.url === '/api/wifi/defi' ? { json: { ok: true, defi: DEFI } } : { json: { ok: true, token: 'T0K', compte: { identifiant: 'awa' } } });
    const session = stockageMemoire();
    const a = { ...hote, session, api: creerApiWifi({ fetch: hote.fetch, session, hachage }) };
    await a.api.rejoindre(' 123456 ', 'iPhone / iPad');
    await a.api.sel(' Awa Diallo ');
    const reponse = await a.api.login({
      identifiant: ' AWA ', sel: 's1', pin: '123456', motDePasse: 'secret1', codeInvite: '123456',
      nouveauPin: '654321', nouveauMotDePasse: 'nouveau1', libelleAppareil: 'iPhone / iPad',
    });
    expect(a.requetes.map((r) => [r.methode, r.url])).toEqual([
      ['POST', '/api/wifi/rejoindre'], ['GET', '/api/wifi/salt?identifiant=awa%20diallo'], ['POST', '/api/wifi/defi'],
      ['POST', '/api/wifi/login'],
    ]);
    expect(a.requetes[0].corps).toEqual({ code: '123456', device_label: 'iPhone / iPad' });
    // The PIN and password hashes themselves never travel: only their proofs over the one-time challenge.
    expect(a.requetes[3].corps).toEqual({
      identifiant: 'awa', defi: DEFI, pin_preuve_hex: 'p(h(123456,s1),abab)', mot_de_passe_preuve_hex: 'p(h(secret1,s1),abab)',
      code_invite: '123456', nouveau_sel_hex: 'sel2', nouveau_pin_hash_hex: 'h(654321,sel2)',
      nouveau_mdp_hash_hex: 'h(nouveau1,sel2)', device_label: 'iPhone / iPad',
    });
    expect(reponse?.ok).toBe(true);
    expect(a.session.getItem(CLE_JETON_SECONDAIRE)).toBe('T0K');

    await a.api.deconnexion('T0K');
    expect(a.session.getItem(CLE_JETON_SECONDAIRE)).toBeNull();
    expect(a.requetes[4]).toMatchObject({ url: '/api/wifi/logout', entetes: { Authorization: 'Bearer T0K' } });
  });

  it('logs in the plain way with a host that draws no challenge', async () => {
    const a = api({ json: { ok: true, token: 'T' } });
    await a.api.login({ identifiant: 'awa', sel: 's1', pin: '123456', motDePasse: 'secret1', codeInvite: '',
      nouveauPin: '', nouveauMotDePasse: '', libelleAppareil: 'x' });
    expect(a.requetes[1].corps).toMatchObject({ pin_hash_hex: 'h(123456,s1)', mot_de_passe_hash_hex: 'h(secret1,s1)' });
    expect(a.requetes[1].corps).not.toHaveProperty('defi');
  });

  it('leaves the new members empty without a new PIN, and the password hash without a password', async () => {
    const a = api({ json: { ok: true, token: 'T' } });
    await a.api.login({ identifiant: 'awa', sel: 's1', pin: '123456', motDePasse: '', codeInvite: '',
      nouveauPin: '12', nouveauMotDePasse: 'nouveau1', libelleAppareil: 'x' });
    expect(a.requetes[1].corps).toMatchObject({ mot_de_passe_hash_hex: '', nouveau_sel_hex: '', nouveau_pin_hash_hex: '', nouveau_mdp_hash_hex: '' });
  });

  it.each<[ReponseScriptee, unknown]>([
    ['reseau', null],
    [{ statut: 502, texte: 'Bad Gateway' }, { ok: false }],
    [{ statut: 404, json: { ok: false, erreur: 'Code introuvable.' } }, { ok: false, erreur: 'Code introuvable.' }],
    [{ json: { ok: 'yes', token: 'T' } }, { ok: false, token: 'T' }],
  ])('answers null without an answer, a refusal for the rest (%#)', async (reponse, attendu) => {
    const a = api(reponse);
    expect(await a.api.rejoindre('123456', 'x')).toEqual(attendu);
    expect(await a.api.login({ identifiant: 'a', sel: 's', pin: '1', motDePasse: '', codeInvite: '', nouveauPin: '',
      nouveauMotDePasse: '', libelleAppareil: '' })).toEqual(attendu);
    expect(a.session.getItem(CLE_JETON_SECONDAIRE)).toBeNull();
  });

  it('answers a refusal, and asks the host nothing, when the device cannot hash', async () => {
    const hote = hoteScripte(() => ({ json: { ok: true, token: 'T' } }));
    const casse = { hacherIdentifiant: async () => { throw new Error('worker'); }, nouveauSel: () => 's' };
    const r = await creerApiWifi({ fetch: hote.fetch, session: stockageMemoire(), hachage: casse }).login({
      identifiant: 'a', sel: 's', pin: '123456', motDePasse: '', codeInvite: '', nouveauPin: '', nouveauMotDePasse: '', libelleAppareil: '' });
    expect(r).toEqual({ ok: false, erreur: expect.stringContaining('a échoué sur cet appareil') });
    expect(hote.requetes).toEqual([]);
  });

  it('logs out quietly when the host is gone', async () => {
    const a = api('reseau');
    a.session.setItem(CLE_JETON_SECONDAIRE, 'T');
    await expect(a.api.deconnexion('T')).resolves.toBeUndefined();
    expect(a.session.getItem(CLE_JETON_SECONDAIRE)).toBeNull();
  });
});

it.each([
  ['Mozilla/5.0 (Linux; ANDROID 14; SM-A146)', 'Téléphone / Tablette Android'],
  ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iPhone / iPad'],
  ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Ordinateur Windows'],
  ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Ordinateur Mac'],
  ['Mozilla/5.0 (X11; Linux x86_64)', 'Navigateur collaborateur'],
])('libelleAppareil(%s)', (ua, attendu) => expect(libelleAppareil(ua)).toBe(attendu));

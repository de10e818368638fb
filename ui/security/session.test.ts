import { afterEach, describe, expect, it } from 'vitest';
import { CLE_SESSION_ID, CLE_SESSION_UID, RAISON_DEMARRAGE, deciderDemarrage, type Compte } from './session';

const proprio: Compte = { id: 'id-proprio', identifiant: 'Proprietaire', nom_complet: 'Awa', role: 'proprietaire', actif: true };
const revoque: Compte = { id: 'id-revoque', identifiant: 'kofi', nom_complet: 'Kofi', role: 'lecteur', actif: false };

// A core that knows a list of accounts and at most one live session.
function coeur(comptes: Compte[], vivante?: { session: string; compte: Compte }) {
  const appels: string[] = [];
  const appeler = async <T,>(commande: string): Promise<T> => {
    appels.push(commande);
    if (commande === 'comptes_publics') return comptes as T;
    if (commande === 'session_courante') {
      // The session id travels in the header, which the bridge takes from session storage.
      if (vivante && sessionStorage.getItem(CLE_SESSION_ID) === vivante.session) return { compte: vivante.compte } as T;
      throw new Error('Session verrouillée.');
    }
    throw new Error(`inattendu : ${commande}`);
  };
  return { appeler, appels };
}

afterEach(() => sessionStorage.clear());

describe('start decision', () => {
  it('opens the assistant when no account exists, even with a stale session, and forgets it', async () => {
    sessionStorage.setItem(CLE_SESSION_UID, 'id-ancien');
    sessionStorage.setItem(CLE_SESSION_ID, 'ancienne');
    const c = coeur([]);
    expect(await deciderDemarrage(c.appeler)).toEqual({ face: 'assistant' });
    expect(c.appels).toEqual(['comptes_publics']);
    expect(sessionStorage.getItem(CLE_SESSION_UID)).toBeNull();
  });

  it('opens the shell only while the core still knows the session of that account', async () => {
    sessionStorage.setItem(CLE_SESSION_UID, proprio.id);
    sessionStorage.setItem(CLE_SESSION_ID, 's1');
    const d = await deciderDemarrage(coeur([proprio], { session: 's1', compte: proprio }).appeler);
    expect(d).toMatchObject({ face: 'shell', compte: proprio });
  });

  it.each([
    ['no session in this window', null, null],
    ['a session the core forgot', proprio.id, 's-oubliee'],
    ['a hand-edited account id', revoque.id, 's1'],
    ['an account id without its session', proprio.id, null],
  ])('locks with %s', async (_cas, uid, id) => {
    if (uid) sessionStorage.setItem(CLE_SESSION_UID, uid);
    if (id) sessionStorage.setItem(CLE_SESSION_ID, id);
    const d = await deciderDemarrage(coeur([proprio, revoque], { session: 's1', compte: proprio }).appeler);
    expect(d).toEqual({ face: 'verrou', comptes: [proprio, revoque], compte: proprio, raison: RAISON_DEMARRAGE });
    expect(sessionStorage.getItem(CLE_SESSION_ID)).toBeNull();
  });

  it('locks when the live session belongs to an account revoked since', async () => {
    sessionStorage.setItem(CLE_SESSION_UID, revoque.id);
    sessionStorage.setItem(CLE_SESSION_ID, 's1');
    const d = await deciderDemarrage(coeur([proprio, revoque], { session: 's1', compte: revoque }).appeler);
    expect(d.face).toBe('verrou');
  });
});

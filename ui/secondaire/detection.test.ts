import { describe, expect, it } from 'vitest';
import { detecterSecondaire } from './detection';

type Info = { statut?: number; type?: string; corps?: string } | 'reseau';
const INFO = JSON.stringify({ mode_principal: true, app_nom: 'TAVRIM Domelia Pro', app_version: '1.0.1', structure_nom: 'Famille Mabiala', revision: 12 });

function detecter(adresse: string, options: { marqueur?: boolean; natif?: boolean; info?: Info }) {
  const url = new URL(adresse, 'http://192.168.1.20:47820');
  const demandes: string[] = [];
  const info = options.info ?? { corps: INFO };
  return detecterSecondaire({
    location: { pathname: url.pathname, search: url.search },
    document: { querySelector: () => (options.marqueur ? ({} as Element) : null) },
    hoteNatif: () => options.natif ?? false,
    fetch: async (chemin) => {
      demandes.push(String(chemin));
      if (info === 'reseau') throw new TypeError('Failed to fetch');
      return new Response(info.corps ?? '', { status: info.statut ?? 200, headers: { 'Content-Type': info.type ?? 'application/json; charset=utf-8' } });
    },
  }).then((r) => ({ ...r, demandes }));
}

describe('detection of a Secondary device', () => {
  it.each<[string, string, Parameters<typeof detecter>[1], boolean, string, boolean]>([
    // case, address, environment, secondary, invite, asked the host
    ['served by the host', '/', { marqueur: true }, true, '', true],
    ['invite link', '/rejoindre-equipe?invite=%20123456%20', { marqueur: true }, true, '123456', true],
    ['desktop window', '/', { natif: true }, false, '', false],
    ['desktop window on the join path', '/rejoindre-equipe', { natif: true, info: { statut: 404 } }, true, '', true],
    ['another server', '/', {}, false, '', false],
    ['host not 2xx, marker only', '/', { marqueur: true, info: { statut: 500 } }, false, '', true],
    ['host not 2xx, invite', '/?invite=654321', { info: { statut: 503 } }, true, '654321', true],
    ['not JSON', '/rejoindre-equipe', { info: { type: 'text/html', corps: '<html>' } }, false, '', true],
    ['not the host', '/?invite=1', { info: { corps: '{"mode_principal": "oui"}' } }, true, '1', true],
    ['unreadable JSON, marker only', '/', { marqueur: true, info: { corps: '{' } }, false, '', true],
    ['no network, join path', '/rejoindre-equipe/x', { info: 'reseau' }, true, '', true],
    ['no network, marker only', '/', { marqueur: true, info: 'reseau' }, false, '', true],
  ])('%s', async (_cas, adresse, environnement, secondaire, invite, demande) => {
    const r = await detecter(adresse, environnement);
    expect(r.estSecondaire).toBe(secondaire);
    expect(r.inviteParam).toBe(invite);
    expect(r.demandes).toEqual(demande ? ['/api/wifi/info'] : []);
  });

  it('keeps what the host says about itself', async () => {
    expect(await detecter('/', { marqueur: true })).toMatchObject({
      estSecondaire: true, app_nom: 'TAVRIM Domelia Pro', app_version: '1.0.1', structure_nom: 'Famille Mabiala', revision: 12,
    });
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { enregistrerFichier, nomDossierApplication } from './fichiers';
import { oublierJeton } from './hote';
import { base64DepuisOctets, base64DepuisTexte, octetsDepuisBase64 } from './base64';

const JETON = 'a'.repeat(64);

function ouvrirAvecJeton() {
  window.history.replaceState(null, '', `/#jeton=${JETON}`);
  oublierJeton();
}

beforeEach(() => {
  sessionStorage.clear();
  document.head.querySelectorAll('meta[name="tavrim-wifi-host"]').forEach((m) => m.remove());
  window.history.replaceState(null, '', '/');
  oublierJeton();
});
afterEach(() => vi.restoreAllMocks());

describe('nom du dossier de l’application', () => {
  it.each([
    ['TAVRIM Domelia Pro', 'TAVRIM Domelia Pro'],
    ['Élan Maison', 'Elan Maison'],
    ['  Ça/va: très_bien-2 ', 'Cava tres_bien-2'],
    ['***', 'TAVRIM'],
    ['', 'TAVRIM'],
  ])('%s → %s', (nom, attendu) => expect(nomDossierApplication(nom)).toBe(attendu));
});

describe('base64', () => {
  it('encodes text as UTF-8 and round-trips bytes across slices', () => {
    expect(base64DepuisTexte('Août ✓')).toBe(Buffer.from('Août ✓', 'utf8').toString('base64'));
    const gros = new Uint8Array(100_000).map((_, i) => (i * 7) % 256);
    const texte = base64DepuisOctets(gros);
    expect(texte).toBe(Buffer.from(gros).toString('base64'));
    expect(octetsDepuisBase64(texte)).toEqual(gros);
  });
});

describe('File saver', () => {
  it('goes through the desktop program when the bridge is there', async () => {
    ouvrirAvecJeton();
    const appels: { url: string; init: RequestInit }[] = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      appels.push({ url, init });
      return new Response(JSON.stringify({ ok: true, resultat: '/home/ama/Documents/TAVRIM Domelia Pro/a.pdf' }));
    });
    const r = await enregistrerFichier('a.pdf', 'application/pdf', 'AAE=', true);
    expect(r).toEqual({
      ok: true,
      chemin: '/home/ama/Documents/TAVRIM Domelia Pro/a.pdf',
      message: 'Fichier enregistré dans\u00a0: /home/ama/Documents/TAVRIM Domelia Pro/a.pdf',
    });
    expect(window.location.hash).toBe(''); // the token left the address bar
    expect(appels[0].url).toBe('/api/hote/enregistrer_fichier_local');
    expect((appels[0].init.headers as Record<string, string>)['X-Domelia-Jeton']).toBe(JETON);
    expect(JSON.parse(appels[0].init.body as string)).toEqual({
      dossierApp: 'TAVRIM Domelia Pro',
      nomFichier: 'a.pdf',
      contenuBase64: 'AAE=',
      ouvrirApres: true,
    });
  });

  it('reports the host refusal', async () => {
    ouvrirAvecJeton();
    vi.stubGlobal('fetch', async () => new Response(JSON.stringify({ ok: false, erreur: 'Caractère base64 invalide' })));
    const r = await enregistrerFichier('a.pdf', 'application/pdf', '-_');
    expect(r).toEqual({ ok: false, chemin: '', message: "Échec d'enregistrement Windows\u00a0: Caractère base64 invalide" });
  });

  it('downloads in a plain browser, and on a Wi-Fi host page even with a token', async () => {
    for (const marquer of [false, true]) {
      if (marquer) {
        ouvrirAvecJeton();
        const meta = document.createElement('meta');
        meta.name = 'tavrim-wifi-host';
        meta.content = '1';
        document.head.appendChild(meta);
      }
      const fetchEspion = vi.fn();
      vi.stubGlobal('fetch', fetchEspion);
      const creer = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:x');
      const clics: string[] = [];
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
        clics.push(this.download);
      });
      const r = await enregistrerFichier('liste.csv', 'text/csv;charset=utf-8', base64DepuisTexte('a;b'));
      expect(r).toEqual({ ok: true, chemin: 'liste.csv', message: 'Fichier « liste.csv » téléchargé.' });
      expect(clics).toEqual(['liste.csv']);
      expect(await (creer.mock.calls[0][0] as Blob).text()).toBe('a;b');
      expect(fetchEspion).not.toHaveBeenCalled();
      vi.restoreAllMocks();
    }
  });

  it('reports a broken download', async () => {
    const r = await enregistrerFichier('x.pdf', 'application/pdf', '@@@');
    expect(r.ok).toBe(false);
    expect(r.message.startsWith('Échec du téléchargement\u00a0: ')).toBe(true);
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { lienWhatsApp, ouvrirWhatsApp } from './whatsapp';
import { oublierJeton } from './hote';
import { IDENTITE_EDITEUR } from './identite';

const SUPPORT = IDENTITE_EDITEUR.numeroSupport.replace(/\D/g, '');

afterEach(() => {
  vi.restoreAllMocks();
  sessionStorage.clear();
  oublierJeton();
});

describe('WhatsApp link', () => {
  it.each([
    ['+242 06-123 45 67', 'https://wa.me/242061234567?text=Bonjour'],
    ['', `https://wa.me/${SUPPORT}?text=Bonjour`],
    ['pas de chiffre', `https://wa.me/${SUPPORT}?text=Bonjour`],
  ])('number %j', (numero, attendu) => expect(lienWhatsApp('Bonjour', numero)).toBe(attendu));

  it('keeps &, ?, # and line breaks intact through percent-encoding', () => {
    const message = 'Riz & huile ?\n#2';
    const url = new URL(lienWhatsApp(message, '1'));
    expect(url.searchParams.get('text')).toBe(message);
  });
});

describe('WhatsApp opener', () => {
  it('asks the desktop program, and falls back to a new window when it refuses', async () => {
    window.history.replaceState(null, '', `/#jeton=${'b'.repeat(64)}`);
    oublierJeton();
    const ouvert = vi.spyOn(window, 'open').mockReturnValue(null);
    vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify({ ok: true, resultat: null }))));
    const r = await ouvrirWhatsApp('Salut');
    expect(r.ok).toBe(true);
    expect(r.url).toBe(`https://wa.me/${SUPPORT}?text=Salut`);
    expect(r.message).toBe("WhatsApp s'est ouvert avec votre message\u00a0: appuyez sur Envoyer dans WhatsApp.");
    expect(ouvert).not.toHaveBeenCalled();

    vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify({ ok: false, erreur: 'non' }))));
    const r2 = await ouvrirWhatsApp('Salut', '242 01');
    expect(r2.ok).toBe(true);
    expect(ouvert).toHaveBeenCalledWith('https://wa.me/24201?text=Salut', '_blank', 'noopener,noreferrer');
  });
});

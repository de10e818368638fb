import { afterEach, describe, expect, it, vi } from 'vitest';
import { lienWhatsApp, messageWhatsAppOuvert, numeroInternational, ouvrirWhatsApp } from './whatsapp';
import { oublierJeton } from './hote';
import { IDENTITE_EDITEUR } from './identite';

const SUPPORT = IDENTITE_EDITEUR.numeroSupport.replace(/\D/g, '');

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  sessionStorage.clear();
  oublierJeton();
});

describe('a typed number in international form', () => {
  it.each([
    // Without a country code: the household's, and the trunk 0 goes.
    ['06 123 45 67', '+242', '+242 06 123 45 67'],
    ['06-123-45-67', '+242', '+242 06 123 45 67'],
    ['  6 99 88 77 66 ', '+237', '+237 6 99 88 77 66'],
    ['081 234 5678', '+243', '+243 81 234 5678'],
    // With one: kept, whatever the household's country.
    ['+242 06 512 34 87', '+242', '+242 06 512 34 87'],
    ['+221 77 123 45 67', '+242', '+221 77 123 45 67'],
    ['00243 81 234 5678', '+242', '+243 81 234 5678'],
    ['00 33 6 12 34 56 78', '+242', '+33 6 12 34 56 78'],
    // No number at all: nothing, never a made-up one.
    ['', '+242', ''],
    ['   ', '+242', ''],
    ['pas de téléphone', '+242', ''],
    ['0', '+243', ''],
    ['+242 ', '+242', ''],
    ['+237', '+242', ''],
    ['00', '+242', ''],
  ])('%j with %s → %j', (saisie, indicatif, attendu) => expect(numeroInternational(saisie, indicatif)).toBe(attendu));
});

describe('WhatsApp link', () => {
  it.each([
    ['+242 06 123 45 67', 'https://wa.me/242061234567?text=Bonjour'],
    // No number: WhatsApp asks the user for the contact; the support number is never put in its place.
    ['', 'https://wa.me/?text=Bonjour'],
    ['pas de chiffre', 'https://wa.me/?text=Bonjour'],
  ])('number %j', (numero, attendu) => {
    expect(lienWhatsApp('Bonjour', numero)).toBe(attendu);
    expect(lienWhatsApp('Bonjour', numero)).not.toContain(SUPPORT);
  });

  it('keeps &, ?, # and line breaks intact through percent-encoding', () => {
    const message = 'Riz & huile ?\n#2';
    const url = new URL(lienWhatsApp(message, '1'));
    expect(url.searchParams.get('text')).toBe(message);
  });

  it.each([
    [{ nom: 'Mireille Nganga', numero: '+242 6 123 45 67' }, "WhatsApp s'est ouvert pour Mireille Nganga (+242 6 123 45 67)\u00a0: appuyez sur Envoyer dans WhatsApp."],
    [{ numero: '+242 6 123 45 67' }, "WhatsApp s'est ouvert pour +242 6 123 45 67\u00a0: appuyez sur Envoyer dans WhatsApp."],
    [{ nom: 'Mireille Nganga', numero: '' }, "WhatsApp s'est ouvert avec votre message\u00a0: choisissez le contact dans WhatsApp, puis appuyez sur Envoyer."],
  ])('names the recipient once open: %j', (destinataire, attendu) => expect(messageWhatsAppOuvert(destinataire)).toBe(attendu));
});

describe('WhatsApp opener', () => {
  it('asks the desktop program, and falls back to a new window when it refuses', async () => {
    window.history.replaceState(null, '', `/#jeton=${'b'.repeat(64)}`);
    oublierJeton();
    const ouvert = vi.spyOn(window, 'open').mockReturnValue(null);
    const demandes: string[] = [];
    vi.stubGlobal('fetch', vi.fn(async (_url: string, init: RequestInit) => {
      demandes.push(JSON.parse(String(init.body)).url);
      return new Response(JSON.stringify({ ok: true, resultat: null }));
    }));
    const r = await ouvrirWhatsApp('Salut', { nom: 'Mireille Nganga', numero: '+242 06 123 45 67' });
    expect(r).toEqual({
      ok: true,
      url: 'https://wa.me/242061234567?text=Salut',
      message: "WhatsApp s'est ouvert pour Mireille Nganga (+242 06 123 45 67)\u00a0: appuyez sur Envoyer dans WhatsApp.",
    });
    expect(demandes).toEqual(['https://wa.me/242061234567?text=Salut']);
    expect(ouvert).not.toHaveBeenCalled();

    vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify({ ok: false, erreur: 'non' }))));
    const r2 = await ouvrirWhatsApp('Salut', { numero: '' });
    expect(r2.ok).toBe(true);
    expect(ouvert).toHaveBeenCalledWith('https://wa.me/?text=Salut', '_blank', 'noopener,noreferrer');
  });
});

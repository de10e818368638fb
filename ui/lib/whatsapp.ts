// Opening a WhatsApp chat with a prepared message (the desktop program checks the same prefix).
import { IDENTITE_EDITEUR } from './identite';
import { invoquer, pontPresent } from './hote';

export const PREFIXE_WHATSAPP = 'https://wa.me/';

export interface ResultatWhatsApp {
  ok: boolean;
  url: string;
  message: string;
}

const MESSAGE_OUVERT = "WhatsApp s'est ouvert avec votre message\u00a0: appuyez sur Envoyer dans WhatsApp.";

export function lienWhatsApp(message: string, numero: string = IDENTITE_EDITEUR.numeroSupport): string {
  let chiffres = numero.replace(/\D/g, '');
  if (!chiffres) chiffres = IDENTITE_EDITEUR.numeroSupport.replace(/\D/g, '');
  return `${PREFIXE_WHATSAPP}${chiffres}?text=${encodeURIComponent(message)}`;
}

export async function ouvrirWhatsApp(
  message: string,
  numero: string = IDENTITE_EDITEUR.numeroSupport,
): Promise<ResultatWhatsApp> {
  const url = lienWhatsApp(message, numero);
  if (pontPresent()) {
    try {
      await invoquer('ouvrir_url_externe', { url });
      return { ok: true, url, message: MESSAGE_OUVERT };
    } catch {
      /* fall back to a new browsing context */
    }
  }
  window.open(url, '_blank', 'noopener,noreferrer');
  return { ok: true, url, message: MESSAGE_OUVERT };
}

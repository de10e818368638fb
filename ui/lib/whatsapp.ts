// Opening a WhatsApp chat with a prepared message (the desktop program checks the same prefix). A
// message goes to the number it is given, or to a contact the user picks in WhatsApp: never to a
// number nobody chose.
import { invoquer, pontPresent } from './hote';
import { PAYS } from './montant';

export const PREFIXE_WHATSAPP = 'https://wa.me/';

export interface ResultatWhatsApp {
  ok: boolean;
  url: string;
  message: string;
}

/** Who a message is for: a number in international form ("+242 6 123 45 67"), or '' for a contact chosen in WhatsApp. */
export interface DestinataireWhatsApp {
  nom?: string;
  numero: string;
}

const INDICATIFS = new Set(PAYS.map((p) => p.indicatif.replace(/\D/g, '')));

/**
 * A number as typed, in international form: "+" and its groups of digits, one space between groups.
 * A number starting with "+" or "00" keeps its own country code; any other gets `indicatif` (the
 * household's country, "+242"), without the leading trunk 0 where that country dials one at home
 * (`zeroInterurbain`: 081 234 5678 in the DRC); where the 0 belongs to the number (06 123 45 67 in
 * the Congo) it stays. Nothing left, or nothing but a dialling code (an untouched "+242 " field),
 * gives ''.
 */
export function numeroInternational(saisie: string, indicatif: string): string {
  const texte = saisie.trim();
  let groupes: string[] = texte.match(/\d+/g) ?? [];
  if (/^(\+|00)/.test(texte)) {
    if (texte.startsWith('00')) groupes = [groupes[0].slice(2), ...groupes.slice(1)];
  } else {
    const zeroInterurbain = PAYS.some((p) => p.indicatif === indicatif.trim() && p.zeroInterurbain);
    if (zeroInterurbain && groupes[0]?.startsWith('0')) groupes = [groupes[0].slice(1), ...groupes.slice(1)];
    groupes = [...(indicatif.match(/\d+/g) ?? []), ...groupes];
  }
  groupes = groupes.filter((g) => g !== '');
  const chiffres = groupes.join('');
  if (chiffres === '' || INDICATIFS.has(chiffres) || chiffres === indicatif.replace(/\D/g, '')) return '';
  return `+${groupes.join(' ')}`;
}

/** The click-to-chat link: to the number's digits, or with no number when it holds none. */
export function lienWhatsApp(message: string, numero: string): string {
  return `${PREFIXE_WHATSAPP}${numero.replace(/\D/g, '')}?text=${encodeURIComponent(message)}`;
}

/** The line the user reads once WhatsApp is open: who the message is for, and what is left to do. */
export function messageWhatsAppOuvert(d: DestinataireWhatsApp): string {
  if (!d.numero.replace(/\D/g, '')) {
    return "WhatsApp s'est ouvert avec votre message\u00a0: choisissez le contact dans WhatsApp, puis appuyez sur Envoyer.";
  }
  const nom = d.nom?.trim();
  return `WhatsApp s'est ouvert pour ${nom ? `${nom} (${d.numero})` : d.numero}\u00a0: appuyez sur Envoyer dans WhatsApp.`;
}

export async function ouvrirWhatsApp(message: string, destinataire: DestinataireWhatsApp): Promise<ResultatWhatsApp> {
  const url = lienWhatsApp(message, destinataire.numero);
  const resultat = { ok: true, url, message: messageWhatsAppOuvert(destinataire) };
  if (pontPresent()) {
    try {
      await invoquer('ouvrir_url_externe', { url });
      return resultat;
    } catch {
      /* fall back to a new browsing context */
    }
  }
  window.open(url, '_blank', 'noopener,noreferrer');
  return resultat;
}

// The rules of the Set-up assistant and the Lock screen, kept apart from the screens.
import regles from '../../catalogue/regles.json';
import { PAYS, paysParCode, structureParDefaut, type ProfilStructure } from '../lib/montant';
import type { Compte } from './session';

export const CLE_BROUILLON_ASSISTANT = 'tavrim-assistant-draft-v1';

export interface BrouillonAssistant {
  etape: number;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export function brouillonInitial(): BrouillonAssistant {
  return {
    etape: 1,
    identifiant: 'proprietaire',
    nomOrganisme: '',
    paysCode: 'CG',
    villeSignature: 'Brazzaville',
    signataireNom: '',
    signataireFonction: 'Le Directeur',
  };
}

/** The stored draft over the initial values, member by member when it has the expected type. */
export function lireBrouillonAssistant(stockage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): BrouillonAssistant {
  const brouillon = brouillonInitial();
  let stocke: unknown;
  try {
    stocke = JSON.parse(stockage?.getItem(CLE_BROUILLON_ASSISTANT) ?? 'null');
  } catch {
    return brouillon;
  }
  if (!stocke || typeof stocke !== 'object' || Array.isArray(stocke)) return brouillon;
  const s = stocke as Record<string, unknown>;
  if (typeof s.etape === 'number' && (s.etape === 1 || s.etape === 2)) brouillon.etape = s.etape;
  for (const cle of ['identifiant', 'nomOrganisme', 'paysCode', 'villeSignature', 'signataireNom', 'signataireFonction'] as const) {
    if (typeof s[cle] === 'string') brouillon[cle] = s[cle] as string;
  }
  if (!PAYS.some((p) => p.code === brouillon.paysCode)) brouillon.paysCode = 'CG';
  return brouillon;
}

export function ecrireBrouillonAssistant(b: BrouillonAssistant, stockage: Pick<Storage, 'setItem'> | undefined = globalThis.localStorage): void {
  try {
    // Only the listed members: the PIN never reaches storage.
    const { etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction } = b;
    stockage?.setItem(
      CLE_BROUILLON_ASSISTANT,
      JSON.stringify({ etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction }),
    );
  } catch {
    /* a draft that cannot be kept is only a convenience lost */
  }
}

export function supprimerBrouillonAssistant(stockage: Pick<Storage, 'removeItem'> | undefined = globalThis.localStorage): void {
  try {
    stockage?.removeItem(CLE_BROUILLON_ASSISTANT);
  } catch {
    /* nothing to remove */
  }
}

/** Keeps the digits of what was typed, six at most. */
export function chiffresPin(saisie: string): string {
  return saisie.replace(/\D/g, '').slice(0, regles.pin.chiffres);
}

const PIN_VALIDE = new RegExp(regles.pin.motif);
/** The Lock screen's and the assistant's sentences, the core's own. */
export const VERROUILLAGE = regles.verrouillage;

export const MESSAGE_PIN_DIFFERENTS = 'Les deux codes PIN ne correspondent pas.';

/**
 * The assistant's first error, or null when the owner may be created. The PIN is typed twice: the
 * second entry is compared only once the first one follows the PIN rule.
 */
export function erreurAssistant(identifiant: string, pin: string, confirmation: string): string | null {
  if (identifiant.trim() === '') return VERROUILLAGE.identifiant_proprietaire_obligatoire;
  if (!PIN_VALIDE.test(pin)) return VERROUILLAGE.pin_a_creer;
  if (confirmation !== pin) return MESSAGE_PIN_DIFFERENTS;
  return null;
}

/** The Structure profile the owner starts with. */
export function structureAssistant(b: BrouillonAssistant): ProfilStructure {
  const pays = paysParCode(b.paysCode);
  return {
    ...structureParDefaut(),
    nomOrganisme: b.nomOrganisme.trim() || 'Mon Entreprise',
    niveaux: [],
    paysCode: pays.code,
    devise: pays.deviseAffichee,
    mentionsDroite: `${pays.nom}\nDevise\u00a0: ${pays.deviseAffichee} (${pays.devise})`,
    villeSignature: b.villeSignature.trim() || 'Brazzaville',
    signataireTitre: '',
    signataireNom: b.signataireNom.trim(),
    signataireFonction: b.signataireFonction.trim() || 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

/** The Lock screen's line under the dots. */
export function etatPin(pin: string, verification: boolean): string {
  if (verification) return 'Vérification sécurisée…';
  if (pin.length === 0) return 'Saisissez vos 6 chiffres';
  if (pin.length < 6) return `${pin.length} / 6 chiffres saisis`;
  return 'PIN complet — prêt à déverrouiller';
}

export function comptesActifs(comptes: readonly Compte[]): Compte[] {
  return comptes.filter((c) => c.actif);
}

export function identifiantPreselectionne(comptes: readonly Compte[]): string {
  return (comptesActifs(comptes)[0] ?? comptes[0])?.identifiant ?? '';
}

/**
 * What the Lock screen checks before asking the core: the account it names, or the message. A
 * revoked account is refused here, before any PIN is hashed.
 */
export function controleDeverrouillage(
  comptes: readonly Compte[],
  identifiant: string,
  pin: string,
): { ok: true; compte: Compte } | { ok: false; message: string } {
  const nom = identifiant.trim().toLowerCase();
  if (!nom) return { ok: false, message: VERROUILLAGE.identifiant_a_saisir };
  if (!PIN_VALIDE.test(pin)) return { ok: false, message: VERROUILLAGE.pin_a_saisir };
  const compte = comptes.find((c) => c.identifiant.toLowerCase() === nom);
  if (!compte) return { ok: false, message: VERROUILLAGE.identifiant_introuvable };
  if (!compte.actif) return { ok: false, message: VERROUILLAGE.compte_revoque };
  return { ok: true, compte };
}

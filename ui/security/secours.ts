// The rules of the Lock screen's two other forms, "Code PIN oublié ?" and "Changer mon code PIN", kept
// apart from the screen. The core checks everything again; these only spare a round trip and say which
// entry is wrong.
import regles from '../../catalogue/regles.json';
import { MESSAGE_PIN_DIFFERENTS, VERROUILLAGE } from './acces';
import type { Compte } from './session';

const PIN_VALIDE = new RegExp(regles.pin.motif);
// The same 32 symbols the core draws from (no 0/O, no 1/I).
const SYMBOLES_SECOURS = /^[2-9A-HJ-NP-Z]{20}$/;

export const MESSAGE_CODE_SECOURS_FORMAT =
  'Le code de secours comporte 20 lettres et chiffres, comme sur votre fiche de secours.';
export const MESSAGE_PIN_CHANGE = 'Votre code PIN a été modifié. Déverrouillez avec le nouveau code.';

/** The code as typed: spaces and dashes dropped, upper case. */
export function codeSecoursSaisi(saisie: string): string {
  return saisie.replace(/[\s-]/g, '').toUpperCase();
}

/** The owner's account, who alone may use a recovery code. */
export function compteProprietaire(comptes: readonly Compte[]): Compte | undefined {
  return comptes.find((c) => c.role === 'proprietaire');
}

/** "Code PIN oublié ?": the first error, or null. */
export function erreurRecuperation(code: string, pin: string, confirmation: string): string | null {
  if (!SYMBOLES_SECOURS.test(codeSecoursSaisi(code))) return MESSAGE_CODE_SECOURS_FORMAT;
  if (!PIN_VALIDE.test(pin)) return VERROUILLAGE.pin_a_creer;
  if (confirmation !== pin) return MESSAGE_PIN_DIFFERENTS;
  return null;
}

/** "Changer mon code PIN": the first error, or null. */
export function erreurChangementPin(identifiant: string, actuel: string, nouveau: string, confirmation: string): string | null {
  if (!identifiant.trim()) return VERROUILLAGE.identifiant_a_saisir;
  if (!PIN_VALIDE.test(actuel)) return VERROUILLAGE.pin_a_saisir;
  if (!PIN_VALIDE.test(nouveau)) return VERROUILLAGE.pin_a_creer;
  if (confirmation !== nouveau) return MESSAGE_PIN_DIFFERENTS;
  return null;
}

// What the form and the quick creation check before a save. Messages name the field by its libelle.
import { recalculer, type DefinitionModule, type Enregistrement } from '../../core/catalogue';
import { verifierDate } from '../saisie/date';
import { erreurNombre } from '../saisie/nombre';

export function messageObligatoire(libelle: string): string {
  return `Le champ « ${libelle} » est obligatoire.`;
}

export function messageNegatif(libelle: string): string {
  return `Le champ « ${libelle} » ne peut pas être négatif.`;
}

function vide(v: unknown): boolean {
  return v === undefined || v === null || String(v).trim() === '';
}

function negatif(v: unknown): boolean {
  if (vide(v)) return false;
  const n = typeof v === 'number' ? v : Number(String(v).replace(/[ \u00a0\u202f]/g, '').replace(',', '.'));
  return Number.isFinite(n) && n < 0;
}

function estNombre(type: string): boolean {
  return type === 'entier' || type === 'montant';
}

/** Every field in order, at most one error each (required, then date, then not a whole number, then negative). */
export function validerEnregistrement(module: DefinitionModule, valeurs: Enregistrement): Record<string, string> {
  const erreurs: Record<string, string> = {};
  for (const champ of module.champs) {
    const v = valeurs[champ.cle];
    if (champ.obligatoire && vide(v)) {
      erreurs[champ.cle] = messageObligatoire(champ.libelle);
    } else if (champ.type === 'date' && !vide(v)) {
      const r = verifierDate(String(v));
      if (!r.valide) erreurs[champ.cle] = r.erreur;
    } else if (estNombre(champ.type) && erreurNombre(champ.libelle, v)) {
      erreurs[champ.cle] = erreurNombre(champ.libelle, v)!;
    } else if (estNombre(champ.type) && negatif(v)) {
      erreurs[champ.cle] = messageNegatif(champ.libelle);
    }
  }
  return erreurs;
}

/**
 * The quick creation stops at the first fault, field order. Negative amounts are refused here too:
 * the full form refuses them, and a record made in the small dialog should be no less sound.
 */
export function validerCreationRapide(
  module: DefinitionModule, valeurs: Enregistrement,
): { ok: true; donnees: Enregistrement } | { ok: false; message: string } {
  const donnees = recalculer(module, valeurs);
  for (const champ of module.champs) {
    const v = donnees[champ.cle];
    if (champ.obligatoire && vide(v)) return { ok: false, message: messageObligatoire(champ.libelle) };
    if (champ.type === 'date' && !vide(v)) {
      const r = verifierDate(String(v));
      if (!r.valide) return { ok: false, message: `${champ.libelle}\u00a0: ${r.erreur}` };
    }
    const nonNombre = estNombre(champ.type) ? erreurNombre(champ.libelle, v) : undefined;
    if (nonNombre) return { ok: false, message: nonNombre };
    if (estNombre(champ.type) && negatif(v)) {
      return { ok: false, message: messageNegatif(champ.libelle) };
    }
  }
  return { ok: true, donnees };
}

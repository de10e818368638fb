// The interface's reading of the roles against the vectors the core's gate is tested with.
import { describe, expect, it } from 'vitest';
import vecteurs from '../../catalogue/roles_vecteurs.json';
import { navigationRefusee } from '../app/navigation';
import { ACTEUR_SYSTEME, libelleRole, permissionsDuRole, refusEcritureAppareil } from './permissions';

interface Cas {
  role: string | null;
  compte: boolean;
  libelle: string;
  permissions: Record<string, boolean>;
  /** true when the gate runs the command, else its refusal message. */
  commandes: Record<string, true | string>;
  /** true when the gate applies a device's write of that type, else its refusal message. */
  appareil: { upsert: true | string; delete: true | string };
}

const avecCompte = (vecteurs.cas as Cas[]).filter((c) => c.compte);

describe.each(vecteurs.cas as Cas[])('role $role', (cas) => {
  const role = cas.role ?? undefined;
  it('has the permission set and the label the core uses', () => {
    expect(permissionsDuRole(role)).toEqual(cas.permissions);
    expect(libelleRole(role)).toBe(cas.libelle);
  });

});

// Without an account no session exists: the gate refuses everything and the Lock screen shows.
describe.each(avecCompte)('account with role $role', (cas) => {
  const role = cas.role ?? undefined;
  const accepte = (commande: string) => cas.commandes[commande] === true;
  it('opens the journal screen exactly when the core answers its commands', () => {
    const ouvert = !navigationRefusee('journal', permissionsDuRole(role), false);
    expect(ouvert).toBe(accepte('journal_recents'));
    expect(ouvert).toBe(accepte('verifier_journal'));
  });

  it('refuses a device write exactly as the core applies or refuses it', () => {
    for (const ecriture of ['upsert', 'delete'] as const) {
      const attendu = cas.appareil[ecriture];
      expect(refusEcritureAppareil(role, ecriture)).toBe(attendu === true ? null : attendu);
    }
  });

  it('offers writing and deleting exactly when the core accepts them', () => {
    expect(permissionsDuRole(role).peutEcrire).toBe(accepte('enregistrer'));
    expect(permissionsDuRole(role).peutEcrire).toBe(accepte('charger_exemples'));
    expect(permissionsDuRole(role).peutEcrire).toBe(accepte('importer_enregistrements'));
    expect(permissionsDuRole(role).peutSupprimer).toBe(accepte('supprimer'));
  });
});

describe('system actor', () => {
  it('journals the Wi-Fi pull cycle under the name the core uses, which is no role', () => {
    expect(ACTEUR_SYSTEME).toBe(vecteurs.acteur_systeme.identifiant);
    expect(vecteurs.cas.map((c) => c.role)).not.toContain(ACTEUR_SYSTEME);
  });
});

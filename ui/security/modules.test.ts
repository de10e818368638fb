// The interface's reading of per-module access against the vectors the core's gate is tested with.
import { describe, expect, it } from 'vitest';
import vecteurs from '../../catalogue/roles_vecteurs.json';
import { modulesAutorises, modulesDeCommande, refusModule } from './modules';
import { permissionsDuRole, refusEcritureAppareil, type Permissions } from './permissions';

interface Etape {
  commande: string;
  arguments: Record<string, unknown>;
  attendu: true | string;
}
interface Cas {
  role: string;
  modules: string[] | null;
  autorises: string[];
  commandes: Etape[];
  appareil: { type: 'upsert' | 'delete'; table: string; attendu: true | string }[];
}

const donnees = vecteurs.commandes_donnees as Record<string, { permission: keyof Permissions | null }>;

describe.each(vecteurs.acces_modules.cas as Cas[])('$role with modules $modules', (cas) => {
  const compte = { role: cas.role, ...(cas.modules ? { modules: cas.modules } : {}) };

  it('has the modules the core gives it', () => {
    expect(modulesAutorises(compte)).toEqual(cas.autorises);
  });

  // The role's refusal comes first in the gate; past it, the interface predicts the module's refusal.
  it('is refused each command on a module exactly as the core refuses it', () => {
    for (const etape of cas.commandes) {
      const permission = donnees[etape.commande].permission;
      if (permission && !permissionsDuRole(cas.role)[permission]) continue;
      const refus = modulesDeCommande(etape.commande, etape.arguments)
        .map((m) => refusModule(compte, m))
        .find((r) => r !== null);
      if (etape.attendu === true) expect(refus, JSON.stringify(etape)).toBeUndefined();
      else if (refus !== undefined) expect(refus).toBe(etape.attendu);
      else expect(etape.attendu, JSON.stringify(etape)).not.toMatch(/^Accès refusé/);
    }
  });

  it('is refused each device write exactly as the core refuses it', () => {
    for (const e of cas.appareil) {
      const refus = refusEcritureAppareil(cas.role, e.type) ?? refusModule(compte, e.table);
      expect(refus).toBe(e.attendu === true ? null : e.attendu);
    }
  });
});

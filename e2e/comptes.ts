// Writes collaborator accounts straight into the program's store, as the Team screen does: a salt, the
// PIN and password hashed with PBKDF2-HMAC-SHA-256 (600 000 iterations), computed here by Node.
import { execFileSync } from 'node:child_process';
import { pbkdf2Sync, randomBytes, randomUUID } from 'node:crypto';
import { join } from 'node:path';
import type { Programme } from './programme';

const FICHIER_BASE = 'tavrim_com_tavrim_domelia.sqlite3';

export function hacherSecret(secret: string, selHex: string): string {
  return pbkdf2Sync(Buffer.from(secret, 'utf8'), Buffer.from(selHex, 'hex'), 600_000, 32, 'sha256').toString('hex');
}

const texteSql = (v: string) => `'${v.replaceAll("'", "''")}'`;

export function ajouterCollaborateur(
  p: Programme,
  c: { identifiant: string; nom_complet: string; role: string; pin: string; actif?: boolean },
): { id: string; sel_hex: string } {
  const sel = randomBytes(16).toString('hex');
  const actif = c.actif ?? true;
  const compte = {
    id: randomUUID(),
    identifiant: c.identifiant,
    nom_affiche: c.identifiant,
    nom_complet: c.nom_complet,
    role: c.role,
    sel_hex: sel,
    pin_hash_hex: hacherSecret(c.pin, sel),
    mot_de_passe_hash_hex: hacherSecret(`${c.pin}-mdp`, sel),
    actif,
    premier_acces: true,
    telephone_whatsapp: '',
    cree_le: new Date().toISOString(),
  };
  const sql =
    `INSERT INTO comptes (id, identifiant, role, actif, donnees) VALUES (${texteSql(compte.id)}, ` +
    `${texteSql(compte.identifiant)}, ${texteSql(compte.role)}, ${actif ? 1 : 0}, ${texteSql(JSON.stringify(compte))});`;
  executerSql(p, sql);
  return { id: compte.id, sel_hex: sel };
}

function executerSql(p: Programme, sql: string): void {
  execFileSync('sqlite3', ['-cmd', '.timeout 5000', join(p.dossier, 'donnees', FICHIER_BASE), sql]);
}

/** An invitation of 15 minutes for that account, stored as the Team screen keeps them (newest first). */
export function ajouterInvitation(p: Programme, i: InvitationSemee): void {
  ajouterInvitations(p, [i]);
}

interface InvitationSemee {
  code: string;
  collaborateur_id: string;
  identifiant: string;
}

/** Several invitations at once: the stored list is replaced by these. */
export function ajouterInvitations(p: Programme, liste: InvitationSemee[]): void {
  const maintenant = Date.now();
  const invitations = liste.map((i) => ({
    code: i.code,
    collaborateur_id: i.collaborateur_id,
    identifiant: i.identifiant,
    statut: 'active',
    cree_le: new Date(maintenant).toISOString(),
    expire_le: new Date(maintenant + 15 * 60_000).toISOString(),
    expire_le_ms: maintenant + 15 * 60_000,
  }));
  executerSql(
    p,
    `INSERT OR REPLACE INTO meta (cle, valeur) VALUES ('invitations_equipe', ${texteSql(JSON.stringify(invitations))});`,
  );
}

/**
 * Collaborators with an invitation each, in place before sharing starts: the salt of each one's
 * credentials, by identifiant.
 */
export function inviterCollaborateurs(
  p: Programme,
  liste: { identifiant: string; nom_complet: string; role: string; pin: string; code: string }[],
): Record<string, string> {
  const seles: Record<string, string> = {};
  const invitations = liste.map((c) => {
    const { id, sel_hex } = ajouterCollaborateur(p, c);
    seles[c.identifiant] = sel_hex;
    return { code: c.code, collaborateur_id: id, identifiant: c.identifiant };
  });
  ajouterInvitations(p, invitations);
  return seles;
}

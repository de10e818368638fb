// The Team screen's collaborators: what the core answers, the form's initial values, and how each
// account is shown in the accounts table. The core decides; this only presents.
import rolesJson from '../../catalogue/roles.json';
import { paysParCode, structureDepuis } from '../lib/montant';

export interface CompteEquipe {
  id: string;
  identifiant: string;
  nom_complet?: string;
  role?: string;
  actif?: boolean;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  /** The module ids open to the collaborator; absent: every module. */
  modules?: string[];
}

export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: string;
}

/** The invitation shown in the invitation block, with its ready-made message. */
export interface InvitationCourante {
  invitation: Invitation;
  message_invitation: string;
}

export interface FormulaireCollaborateur {
  nom_complet: string;
  identifiant: string;
  mot_de_passe: string;
  pin: string;
  role: string;
  telephone_whatsapp: string;
  nom_wifi: string;
}

interface EntreeRole {
  valeur: string;
  choix_collaborateur?: string;
  choix_par_defaut?: boolean;
}

/** The roles a collaborator may be given, in the table's order, with the drop-down's wording. */
export const CHOIX_ROLES: { valeur: string; libelle: string }[] = (rolesJson.roles as EntreeRole[])
  .filter((r) => r.choix_collaborateur)
  .map((r) => ({ valeur: r.valeur, libelle: r.choix_collaborateur as string }));

const ROLE_PAR_DEFAUT = (rolesJson.roles as EntreeRole[]).find((r) => r.choix_par_defaut)?.valeur ?? 'operateur';

export const NOM_WIFI_PAR_DEFAUT = 'Wi-Fi Équipe';

/** The dialling code of the Structure profile's country followed by a blank ("+242 "). */
export function prefixeWhatsApp(structure: unknown): string {
  return `${paysParCode(structureDepuis(structure).paysCode).indicatif} `;
}

export function formulaireVide(prefixe: string): FormulaireCollaborateur {
  return { nom_complet: '', identifiant: '', mot_de_passe: '', pin: '', role: ROLE_PAR_DEFAUT, telephone_whatsapp: prefixe, nom_wifi: NOM_WIFI_PAR_DEFAUT };
}

/** After a creation the secrets and names go; the number, the Wi-Fi name and the role stay. */
export function apresCreation(f: FormulaireCollaborateur): FormulaireCollaborateur {
  return { ...f, nom_complet: '', identifiant: '', mot_de_passe: '', pin: '' };
}

/** Digits only, at most six: what a PIN or code field keeps of what is typed. */
export function sixChiffres(texte: string): string {
  return texte.replace(/\D/g, '').slice(0, 6);
}

export type CouleurBadge = 'vert' | 'orange' | 'rouge';
export interface Badge {
  texte: string;
  couleur: CouleurBadge;
}

export interface PresentationCompte {
  maitre: boolean;
  /** Null for the owner ("—"). */
  premierAcces: Badge | null;
  statut: Badge;
  /** The buttons offered, in order. */
  actions: ('inviter' | 'revoquer' | 'reactiver')[];
}

export function presentationCompte(c: CompteEquipe): PresentationCompte {
  const maitre = c.role === 'proprietaire';
  const actif = c.actif === true;
  return {
    maitre,
    premierAcces: maitre ? null : c.premier_acces === true ? { texte: 'À personnaliser', couleur: 'orange' } : { texte: 'Personnalisé', couleur: 'vert' },
    statut: actif ? { texte: 'Actif', couleur: 'vert' } : { texte: 'Révoqué', couleur: 'rouge' },
    actions: maitre ? [] : actif ? ['inviter', 'revoquer'] : ['reactiver'],
  };
}

/** The address the interface is served from: links point there while Wi-Fi sharing has none. */
export function adresseInterface(): string {
  return window.location.origin;
}

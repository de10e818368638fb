// One record as a short WhatsApp message: a bold heading, then one line per filled field.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import { formaterMontant, type ProfilStructure } from '../lib/montant';
import { enTexte, estChampMontant } from './champs';

export const MESSAGE_WHATSAPP_FICHE = 'WhatsApp ouvert avec le récapitulatif de la fiche.';

export function recapitulatifFiche(
  enr: Enregistrement,
  module: DefinitionModule,
  structure: ProfilStructure,
  devise: string,
): string {
  const lignes = [`*${structure.nomOrganisme} — ${module.objetCentral}*`];
  for (const champ of module.champs) {
    const valeur = enr[champ.cle];
    const texte = enTexte(valeur);
    if (texte.trim() === '') continue;
    lignes.push(`- ${champ.libelle}\u00a0: ${estChampMontant(champ) ? formaterMontant(valeur, devise) : texte}`);
  }
  return lignes.join('\n');
}

// One record as a short WhatsApp message: a bold heading, then one line per filled field; and whom it
// goes to.
import type { DefinitionModule, Enregistrement } from '../core/catalogue';
import { formaterMontant, paysParCode, type ProfilStructure } from '../lib/montant';
import { numeroInternational, type DestinataireWhatsApp } from '../lib/whatsapp';
import { enTexte, estChampMontant } from './champs';
import { cleAffichage, estTelephone } from './formulaire/presentation';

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

/**
 * The record's own number when its module has a phone field and it is filled (a staff member's
 * telephone, completed with the household's dialling code), otherwise none: the user then picks the
 * contact in WhatsApp.
 */
export function destinataireFiche(enr: Enregistrement, module: DefinitionModule, structure: ProfilStructure): DestinataireWhatsApp {
  const indicatif = paysParCode(structure.paysCode).indicatif;
  for (const champ of module.champs) {
    if (!estTelephone(champ)) continue;
    const numero = numeroInternational(enTexte(enr[champ.cle]), indicatif);
    if (numero) return { nom: cleAffichage(enr), numero };
  }
  return { nom: cleAffichage(enr), numero: '' };
}

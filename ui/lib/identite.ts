// Who the application and its publisher are: declared once in catalogue/identite.json, which the
// core embeds too (core/identite), and shared by every screen, document and exchange.
import identiteJson from '../../catalogue/identite.json';

export const IDENTITE_APPLICATION: Readonly<typeof identiteJson.application> = identiteJson.application;

// The publisher, as shown on the About screen, certificates and diplomas.
export const IDENTITE_EDITEUR: Readonly<typeof identiteJson.editeur> = identiteJson.editeur;

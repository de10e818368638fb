// Who the application is: shared by every screen, document and exchange.
export const IDENTITE_APPLICATION = {
  nom: 'TAVRIM Domelia Pro',
  version: '1.0.1',
  identifiantPaquet: 'com.tavrim.domelia',
  finalite:
    'TAVRIM Domelia Pro : Organisation complète hors ligne de la maison et de la vie domestique — courses, provisions et stocks alimentaires, planification des menus et repas, routines de ménage et entretien, gestion et paie du personnel de maison (ménagère, nounou, gardien), budget mensuel et factures du foyer.',
} as const;

export const TITRE_PAGE = `${IDENTITE_APPLICATION.nom} — Application hors ligne TAVRIM`;

// The publisher, as shown on the About screen, certificates and diplomas.
export const IDENTITE_EDITEUR = {
  marque: 'TAVRIM',
  slogan: 'Votre maison bien tenue, même sans réseau.',
  numeroSupport: '+242 06 555 01 23',
  titreSignataire: 'Le Manager',
  nomManager: 'Ghislain Mavoungou',
  lieu: 'Brazzaville',
  portail: 'https://www.tavrim.cg',
} as const;

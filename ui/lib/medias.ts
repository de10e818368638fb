import { IDENTITE_APPLICATION, IDENTITE_EDITEUR } from './identite';

// The application's and the publisher's pictures, served from the embedded assets, with the
// alternative texts the screens give them.
const DOSSIER = '/medias/logos';

export const MEDIAS = {
  logoApplication: { url: `${DOSSIER}/logo-domelia.svg`, alt: `Logo HDR ${IDENTITE_APPLICATION.nom}` },
  // Raster copies for what cannot take SVG (PDF writer, system icons).
  logoApplicationPng: {
    256: `${DOSSIER}/logo-domelia-256.png`,
    512: `${DOSSIER}/logo-domelia-512.png`,
    1024: `${DOSSIER}/logo-domelia-1024.png`,
  },
  logoEditeur: { url: `${DOSSIER}/logo-tavrim.png`, alt: `Logo officiel ${IDENTITE_EDITEUR.marque}` },
  signatureEditeur: {
    url: `${DOSSIER}/signature-tavrim.png`,
    alt: `Signature officielle du Manager ${IDENTITE_EDITEUR.marque}`,
  },
  cachetEditeur: { url: `${DOSSIER}/cachet-tavrim.png`, alt: `Cachet circulaire officiel ${IDENTITE_EDITEUR.marque}` },
} as const;

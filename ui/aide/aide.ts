// The Help screen's content, built from the module catalogue so that the guide always matches the
// modules the household actually has. Texts are segments: plain text, or a part shown in bold.
import type { DefinitionModule } from '../core/catalogue';

export type Segment = string | { gras: string };

export interface CarteGenerale {
  titre: string;
  texte: Segment[];
}

export interface CarteModule {
  titre: string;
  objet: Segment[];
  etapes: Segment[][];
  boutonOuvrir: string;
}

// The general tab's key; every other tab is a module id.
export const ONGLET_DEMARRAGE = 'demarrage';
export const LIBELLE_DEMARRAGE = 'Prise en main';
export const DOCUMENT_PAR_DEFAUT = 'Document A4';

export const CARTES_GENERALES: readonly CarteGenerale[] = [
  {
    titre: 'Travail 100 % hors ligne et données locales',
    texte: [
      "Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.",
    ],
  },
  {
    titre: 'Sauvegardes chiffrées et sécurité',
    texte: [
      'Dans ',
      { gras: 'Paramètres' },
      ', exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.',
    ],
  },
];

export function libelleOnglet(module: DefinitionModule): string {
  return module.nomCourt || module.nom;
}

export function documentAssocie(module: DefinitionModule): string {
  return module.documents[0]?.nom ?? DOCUMENT_PAR_DEFAUT;
}

/** The fields step 2 asks for: the required ones, or the first four when none is required. */
export function champsAGuider(module: DefinitionModule): string[] {
  const obligatoires = module.champs.filter((c) => c.obligatoire);
  return (obligatoires.length > 0 ? obligatoires : module.champs.slice(0, 4)).map((c) => c.libelle);
}

export function carteModule(module: DefinitionModule): CarteModule {
  return {
    titre: `Module\u00a0: ${module.nom}`,
    objet: ['Objet géré\u00a0: ', { gras: module.objetCentral }, ' · Document associé\u00a0: ', { gras: documentAssocie(module) }, '.'],
    etapes: [
      ['Touchez le bouton carré ', { gras: '« + »' }, ' en haut à droite de la liste pour ouvrir le formulaire de création.'],
      ['Renseignez les champs obligatoires\u00a0: ', { gras: champsAGuider(module).join(', ') }, '.'],
      [
        'Cliquez sur ',
        { gras: 'Ouvrir' },
        " sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher l'",
        { gras: 'Aperçu A4' },
        ', ',
        { gras: 'Imprimer' },
        ' ou ',
        { gras: 'Exporter en PDF' },
        '.',
      ],
      [
        'Utilisez ',
        { gras: 'Fiche vierge' },
        ' pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou ',
        { gras: 'CSV' },
        ' pour exporter / importer vos tableaux.',
      ],
    ],
    boutonOuvrir: `Ouvrir ${module.nom}`,
  };
}

/** The segments as plain text, as a reader hears them. */
export function texteDe(segments: readonly Segment[]): string {
  return segments.map((s) => (typeof s === 'string' ? s : s.gras)).join('');
}

import { describe, expect, it } from 'vitest';
import {
  CLE_BROUILLON_ASSISTANT, brouillonInitial, controleDeverrouillage, ecrireBrouillonAssistant, erreurAssistant,
  etatPin, identifiantPreselectionne, lireBrouillonAssistant, structureAssistant,
} from './acces';
import type { Compte } from './session';

function stockage(initial: Record<string, string> = {}) {
  const m = new Map(Object.entries(initial));
  return {
    getItem: (k: string) => m.get(k) ?? null,
    setItem: (k: string, v: string) => void m.set(k, v),
    removeItem: (k: string) => void m.delete(k),
    m,
  };
}

describe('set-up assistant draft', () => {
  it('takes each stored member only when it has the expected type, and never stores the PIN', () => {
    const s = stockage({
      [CLE_BROUILLON_ASSISTANT]: JSON.stringify({ etape: 2, identifiant: 'Awa', nomOrganisme: 7, paysCode: 'SN', pin: '123456' }),
    });
    const b = lireBrouillonAssistant(s);
    expect(b).toEqual({ ...brouillonInitial(), etape: 2, identifiant: 'Awa', paysCode: 'SN' });
    ecrireBrouillonAssistant({ ...b, pin: '123456' } as never, s);
    expect(s.m.get(CLE_BROUILLON_ASSISTANT)).not.toContain('123456');
    expect(JSON.parse(s.m.get(CLE_BROUILLON_ASSISTANT)!)).toEqual(b);
  });

  it.each(['{pas du json', '[1,2]', 'null'])('ignores an unreadable draft %s', (texte) =>
    expect(lireBrouillonAssistant(stockage({ [CLE_BROUILLON_ASSISTANT]: texte }))).toEqual(brouillonInitial()),
  );

  it('survives storage that refuses every access', () => {
    const refus = {
      getItem: () => {
        throw new Error('refus');
      },
      setItem: () => {
        throw new Error('refus');
      },
    };
    expect(lireBrouillonAssistant(refus)).toEqual(brouillonInitial());
    expect(() => ecrireBrouillonAssistant(brouillonInitial(), refus)).not.toThrow();
  });
});

describe('set-up assistant submission', () => {
  it.each([
    ['  ', '123456', '654321', "L'identifiant Propriétaire est obligatoire."],
    ['proprietaire', '12345', '12345', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['proprietaire', '12345a', '12345a', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['proprietaire', '١٢٣٤٥٦', '١٢٣٤٥٦', 'Le code PIN doit comporter exactement 6 chiffres.'],
    // The PIN rule comes first: a short PIN is named as such even when the confirmation differs.
    ['proprietaire', '12345', '', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['proprietaire', '012345', '', 'Les deux codes PIN ne correspondent pas.'],
    ['proprietaire', '012345', '012346', 'Les deux codes PIN ne correspondent pas.'],
    ['proprietaire', '012345', '12345', 'Les deux codes PIN ne correspondent pas.'],
    ['proprietaire', '012345', '012345', null],
  ])('identifiant %j, PIN %j, confirmation %j: %s', (identifiant, pin, confirmation, erreur) =>
    expect(erreurAssistant(identifiant, pin, confirmation)).toBe(erreur));

  it('builds the profile from step 1 alone with the defaults, and from the chosen country', () => {
    expect(structureAssistant(brouillonInitial())).toMatchObject({
      nomOrganisme: 'Mon Entreprise',
      paysCode: 'CG',
      devise: 'FCFA',
      mentionsDroite: 'République du Congo\nDevise\u00a0: FCFA (XAF)',
      villeSignature: 'Brazzaville',
      signataireNom: '',
      signataireFonction: 'Le Directeur',
      niveaux: [],
    });
    const rdc = structureAssistant({
      ...brouillonInitial(),
      paysCode: 'CD',
      nomOrganisme: '  Famille Mbemba ',
      villeSignature: ' ',
      signataireFonction: '  ',
    });
    expect(rdc).toMatchObject({
      nomOrganisme: 'Famille Mbemba',
      devise: 'CDF',
      mentionsDroite: 'République démocratique du Congo\nDevise\u00a0: CDF (CDF)',
      villeSignature: 'Brazzaville',
      signataireFonction: 'Le Responsable',
    });
  });
});

const compte = (identifiant: string, actif = true): Compte => ({
  id: identifiant,
  identifiant,
  nom_complet: identifiant.toUpperCase(),
  role: 'operateur',
  actif,
});

describe('Lock screen', () => {
  const comptes = [compte('Proprietaire'), compte('awa'), compte('kofi', false)];
  it.each([
    ['  ', '123456', 'Sélectionnez ou saisissez votre identifiant.'],
    ['awa', '12345', 'Saisissez votre code PIN personnel à 6 chiffres.'],
    ['inconnu', '123456', 'Identifiant introuvable sur cet appareil.'],
    ['KOFI', '123456', 'Ce compte a été révoqué par le Propriétaire.'],
  ])('refuses %j / %j before any PIN is checked', (identifiant, pin, message) =>
    expect(controleDeverrouillage(comptes, identifiant, pin)).toEqual({ ok: false, message }),
  );

  it('finds the account whatever the letter case', () => {
    expect(controleDeverrouillage(comptes, ' PROPRIETAIRE ', '000000')).toEqual({ ok: true, compte: comptes[0] });
  });

  it('preselects the first active account, else the first one', () => {
    expect(identifiantPreselectionne([compte('kofi', false), compte('awa')])).toBe('awa');
    expect(identifiantPreselectionne([compte('kofi', false)])).toBe('kofi');
    expect(identifiantPreselectionne([])).toBe('');
  });

  it.each([
    ['', false, 'Saisissez vos 6 chiffres'],
    ['123', false, '3 / 6 chiffres saisis'],
    ['123456', false, 'PIN complet — prêt à déverrouiller'],
    ['123456', true, 'Vérification sécurisée…'],
  ])('status line for %j (checking %s)', (pin, verif, texte) => expect(etatPin(pin, verif)).toBe(texte));
});

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { EcranRejoindre } from './EcranRejoindre';
import { erreurPersonnalisation, type AppelsRejoindre, type DemandeConnexion, type ReponseHote } from './rejoindre';

const SEL = 'ab'.repeat(16);
const AWA = { ok: true, identifiant: 'awa', nom_complet: 'Awa Diallo', sel_hex: SEL, a_mot_de_passe: true, premier_acces: true };
const COMPTE = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', actif: true };

describe('first-access personalisation', () => {
  const bonne = { motDePasse: 'initial1', pin: '111111', nouveauMotDePasse: 'manioc26', confirmationMotDePasse: 'manioc26', nouveauPin: '246802', confirmationPin: '246802' };
  it.each([
    [{ nouveauMotDePasse: 'court', confirmationMotDePasse: 'court' }, 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.'],
    [{ confirmationMotDePasse: 'manioc27', nouveauPin: '1' }, 'La confirmation du nouveau mot de passe ne correspond pas.'],
    [{ nouveauMotDePasse: 'initial1', confirmationMotDePasse: 'initial1' }, 'Choisissez un mot de passe différent du mot de passe initial.'],
    [{ nouveauPin: '24680', confirmationPin: '24680' }, 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.'],
    [{ confirmationPin: '246803' }, 'La confirmation du nouveau PIN ne correspond pas.'],
    [{ nouveauPin: '111111', confirmationPin: '111111' }, 'Choisissez un PIN personnel différent du PIN initial.'],
    [{}, null],
  ])('%o → %s', (changement, message) => {
    expect(erreurPersonnalisation({ ...bonne, ...changement })).toBe(message);
  });
});

describe('join screen', () => {
  let racine: HTMLElement;
  let reponses: { rejoindre?: ReponseHote | null; sel?: ReponseHote | null; login?: ReponseHote | null };
  let appels: { rejoindre: [string, string][]; sel: string[]; login: DemandeConnexion[] };
  let connectes: unknown[][];
  let retenue: Promise<void> | null;

  const appelsFaux: AppelsRejoindre = {
    async rejoindre(code, libelle) {
      appels.rejoindre.push([code, libelle]);
      await retenue;
      return reponses.rejoindre ?? null;
    },
    async sel(identifiant) {
      appels.sel.push(identifiant);
      return reponses.sel ?? null;
    },
    async login(demande) {
      appels.login.push(demande);
      await retenue;
      return reponses.login ?? null;
    },
  };

  const ouvrir = (p: { invite?: string; message?: string } = {}) =>
    act(() =>
      render(
        <EcranRejoindre
          structureNom="Famille Essai"
          invite={p.invite ?? ''}
          message={p.message ?? ''}
          appels={appelsFaux}
          libelleAppareil="Téléphone / Tablette Android"
          onConnecte={(...a) => {
            connectes.push(a);
          }}
        />,
        racine,
      ),
    );
  const attendre = () => act(() => new Promise((r) => setTimeout(r, 0)));
  const champ = (libelle: string) => {
    const l = [...racine.querySelectorAll('label')].find((e) => e.textContent === libelle);
    return (l ? racine.querySelector(`#${l.htmlFor}`) : null) as HTMLInputElement | null;
  };
  const saisir = (libelle: string, valeur: string) =>
    act(() => {
      const c = champ(libelle);
      if (!c) throw new Error(`pas de champ « ${libelle} »`);
      c.value = valeur;
      c.dispatchEvent(new Event('input', { bubbles: true }));
    });
  const bouton = (texte: string) =>
    [...racine.querySelectorAll('button')].find((b) => b.textContent?.trim() === texte) as HTMLButtonElement | undefined;
  const envoyer = () =>
    act(() => {
      racine.querySelector('form')!.dispatchEvent(new Event('submit', { cancelable: true }));
    });
  const soumettre = async () => {
    await envoyer();
    await attendre();
  };
  const touche = (cible: Element, key: string) =>
    act(() => {
      cible.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    });
  const erreur = () => racine.querySelector('[role="alert"]')!.textContent;
  const information = () => racine.querySelector('[role="status"]')!.textContent;
  const titre = () => racine.querySelector('h2')!.textContent;

  beforeEach(() => {
    racine = document.createElement('div');
    document.body.appendChild(racine);
    reponses = {};
    appels = { rejoindre: [], sel: [], login: [] };
    connectes = [];
    retenue = null;
    localStorage.clear();
  });
  afterEach(() => {
    act(() => render(null, racine));
    racine.remove();
  });

  it('opens on the invitation tab with the invite digits, the last message and the household', async () => {
    await ouvrir({ invite: ' 12a3-4567 ', message: "Vous avez été déconnecté de l'équipe." });
    expect(titre()).toBe("Rejoindre l'équipe");
    expect(racine.textContent).toContain('TAVRIM Domelia Pro · Famille Essai');
    expect(champ("Code d'invitation à 6 chiffres *")!.value).toBe('123456');
    expect(champ("Code d'invitation à 6 chiffres *")!.placeholder).toBe('000000');
    expect(erreur()).toBe("Vous avez été déconnecté de l'équipe.");
    expect(racine.querySelector('[role="tab"][aria-selected="true"]')!.textContent).toContain("Code d'invitation (15 min)");
  });

  it.each([
    ['12345', undefined, "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.", 0],
    ['123456', null, "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.", 1],
    ['123456', { ok: false, erreur: 'Cette invitation a déjà été utilisée.' }, 'Cette invitation a déjà été utilisée.', 1],
    ['123456', { ok: true, identifiant: 'awa' }, "Code d'invitation refusé par l'appareil maître.", 1],
  ])('refuses the code %s answered %o with its message', async (code, reponse, message, envois) => {
    reponses.rejoindre = reponse;
    await ouvrir();
    await saisir("Code d'invitation à 6 chiffres *", code);
    await soumettre();
    expect(erreur()).toBe(message);
    expect(appels.rejoindre).toHaveLength(envois);
    expect(titre()).toBe("Rejoindre l'équipe");
  });

  it('after a valid invitation asks for the initial credentials and the personalisation, then logs in', async () => {
    reponses.rejoindre = AWA;
    await ouvrir();
    await saisir("Code d'invitation à 6 chiffres *", '48a2913');
    // Busy while the host checks the code.
    let lacher = () => {};
    retenue = new Promise((r) => (lacher = r));
    await envoyer();
    expect(bouton('Vérification en cours...')!.disabled).toBe(true);
    lacher();
    await attendre();
    retenue = null;
    expect(appels.rejoindre).toEqual([['482913', 'Téléphone / Tablette Android']]);
    expect(titre()).toBe('Connexion collaborateur');
    expect(information()).toBe(
      'Invitation validée pour Awa Diallo. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
    );
    expect(racine.textContent).toContain('Collaborateur\u00a0: Awa Diallo');
    expect(champ('Identifiant collaborateur *')!.readOnly).toBe(true);
    expect(racine.querySelector('legend')!.textContent).toBe('Premier accès — Personnalisation obligatoire');
    expect(bouton("Enregistrer mes accès et ouvrir l'application")).toBeDefined();

    await saisir('Code PIN initial à 6 chiffres *', '135790');
    await soumettre();
    expect(erreur()).toBe('Saisissez votre mot de passe.');
    await saisir('Mot de passe initial (remis par le Propriétaire) *', 'initial1');
    await saisir('Nouveau mot de passe personnel (6 caractères min.) *', 'manioc26');
    await saisir('Confirmation du nouveau mot de passe *', 'manioc26');
    await saisir('Nouveau PIN personnel à 6 chiffres *', '135790');
    await saisir('Confirmation du nouveau PIN *', '135790');
    await soumettre();
    expect(erreur()).toBe('Choisissez un PIN personnel différent du PIN initial.');
    expect(appels.login).toEqual([]);

    await saisir('Nouveau PIN personnel à 6 chiffres *', '975310');
    await saisir('Confirmation du nouveau PIN *', '975310');
    reponses.login = { ok: true, token: 'jeton', compte: COMPTE, structure: { nomOrganisme: 'Famille Essai' } };
    retenue = new Promise((r) => (lacher = r));
    await envoyer();
    expect(bouton('Authentification sécurisée...')!.disabled).toBe(true);
    lacher();
    await attendre();
    expect(appels.sel).toEqual([]);
    expect(appels.login).toEqual([
      {
        identifiant: 'awa', sel: SEL, pin: '135790', motDePasse: 'initial1', codeInvite: '482913', nouveauPin: '975310',
        nouveauMotDePasse: 'manioc26', libelleAppareil: 'Téléphone / Tablette Android',
      },
    ]);
    expect(connectes).toEqual([['jeton', COMPTE, { nomOrganisme: 'Famille Essai' }]]);
  });

  it.each([
    ['', '123456', {}, 'Saisissez votre identifiant collaborateur.'],
    ['awa', '12345', {}, 'Saisissez votre code PIN à 6 chiffres.'],
    ['awa', '123456', { sel: null }, "Erreur de communication avec l'appareil maître sur le Wi-Fi local."],
    ['awa', '123456', { sel: { ok: false, erreur: "Identifiant collaborateur introuvable sur l'appareil maître." } }, "Identifiant collaborateur introuvable sur l'appareil maître."],
    ['awa', '123456', { sel: { ok: false } }, "Compte collaborateur introuvable sur l'appareil maître."],
    ['awa', '123456', { sel: { ...AWA, premier_acces: false } }, 'Saisissez votre mot de passe.'],
    ['awa', '123456', { sel: AWA }, 'Premier accès détecté\u00a0: définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.'],
  ])('refuses a direct login of %o with PIN %s when %o', async (identifiant, pin, r, message) => {
    Object.assign(reponses, r);
    await ouvrir();
    await act(() => {
      bouton('Connexion directe')!.click();
    });
    await saisir('Identifiant collaborateur *', identifiant);
    await saisir('Code PIN personnel à 6 chiffres *', pin);
    await soumettre();
    expect(erreur()).toBe(message);
    expect(appels.login).toEqual([]);
  });

  it.each([
    [null, "Erreur de communication avec l'appareil maître sur le Wi-Fi local."],
    [{ ok: false, erreur: 'Code PIN incorrect.' }, 'Code PIN incorrect.'],
    [{ ok: true, token: 'jeton' }, "Connexion refusée par l'appareil maître."],
  ])('shows the host’s refusal of a login %o', async (reponse, message) => {
    reponses.sel = { ok: true, sel_hex: SEL, a_mot_de_passe: false, premier_acces: false };
    reponses.login = reponse;
    await ouvrir();
    await act(() => {
      bouton('Connexion directe')!.click();
    });
    await saisir('Identifiant collaborateur *', '  Awa ');
    await saisir('Code PIN personnel à 6 chiffres *', '246802');
    expect(champ('Mot de passe personnel *')).not.toBeNull();
    await soumettre();
    // Without a password the field goes away and the login carries none.
    expect(champ('Mot de passe personnel *')).toBeNull();
    expect(appels.sel).toEqual(['awa']);
    expect(appels.login[0]).toMatchObject({ identifiant: 'awa', motDePasse: '', codeInvite: '', nouveauPin: '' });
    expect(erreur()).toBe(message);
    expect(connectes).toEqual([]);
  });

  it('after a logout opens on the login tab with the last identifiant, never a secret', async () => {
    localStorage.setItem('tavrim-rejoindre-identifiant-v1', 'awa');
    await ouvrir();
    expect(titre()).toBe('Connexion collaborateur');
    expect(champ('Identifiant collaborateur *')!.value).toBe('awa');
    expect(champ('Code PIN personnel à 6 chiffres *')!.value).toBe('');
    expect(JSON.stringify({ ...localStorage })).not.toMatch(/pin|mot/i);
  });

  it('forgets a validated invitation when the collaborator turns to a direct login, and moves between tabs by keyboard', async () => {
    reponses.rejoindre = { ...AWA, premier_acces: false, nom_complet: '' };
    await ouvrir();
    await saisir("Code d'invitation à 6 chiffres *", '482913');
    await soumettre();
    expect(information()).toBe('Invitation validée pour awa. Saisissez vos identifiants.');
    expect(champ('Mot de passe personnel *')).not.toBeNull();
    await act(() => {
      bouton('Connexion directe')!.click();
    });
    expect(champ('Identifiant collaborateur *')!.readOnly).toBe(false);
    // No field keeps another's limit (the code's six characters on the identifiant or the password).
    for (const c of racine.querySelectorAll('input:not([inputmode="numeric"])')) expect(c.getAttribute('maxlength')).toBeNull();

    const liste = racine.querySelector('[role="tablist"]')!;
    await touche(liste, 'ArrowLeft');
    expect(titre()).toBe("Rejoindre l'équipe");
    expect(document.activeElement?.textContent).toContain("Code d'invitation (15 min)");
    await touche(liste, 'End');
    expect(titre()).toBe('Connexion collaborateur');
  });
});

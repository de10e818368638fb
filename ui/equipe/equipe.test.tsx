import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CarteCollaborateurs } from './CarteCollaborateurs';
import { CHOIX_ROLES, formulaireVide, prefixeWhatsApp, presentationCompte, sixChiffres } from './equipe';

describe('accounts table', () => {
  it.each([
    [{ role: 'proprietaire', actif: true }, null, 'Actif', []],
    [{ role: 'operateur', actif: true, premier_acces: true }, 'À personnaliser', 'Actif', ['inviter', 'revoquer']],
    [{ role: 'lecteur', actif: true, premier_acces: false }, 'Personnalisé', 'Actif', ['inviter', 'revoquer']],
    [{ role: 'gestionnaire', actif: false }, 'Personnalisé', 'Révoqué', ['reactiver']],
  ])('%o → %s, %s, %o', (compte, premier, statut, actions) => {
    const vue = presentationCompte({ id: 'x', identifiant: 'x', ...compte });
    expect(vue.premierAcces?.texte ?? null).toBe(premier);
    expect(vue.statut.texte).toBe(statut);
    expect(vue.actions).toEqual(actions);
  });
});

describe('collaborator form', () => {
  it('offers the three collaborator roles, operator first chosen, and the country code of the profile', () => {
    expect(CHOIX_ROLES.map((r) => r.libelle)).toEqual([
      'Gestionnaire (écriture + suppression + audit)',
      'Opérateur (saisie, sans suppression)',
      'Lecteur (consultation seule)',
    ]);
    expect(formulaireVide('+237 ')).toMatchObject({ role: 'operateur', telephone_whatsapp: '+237 ', nom_wifi: 'Wi-Fi Équipe' });
    expect(prefixeWhatsApp({ paysCode: 'SN' })).toBe('+221 ');
    expect(prefixeWhatsApp(null)).toBe('+242 ');
    expect(sixChiffres('12 a3-45678')).toBe('123456');
  });
});

describe('CarteCollaborateurs', () => {
  let racine: HTMLElement;
  beforeEach(() => {
    racine = document.createElement('div');
    document.body.appendChild(racine);
  });
  afterEach(() => {
    act(() => render(null, racine));
    racine.remove();
  });

  const attendre = () => act(() => new Promise((r) => setTimeout(r, 0)));
  const saisir = (libelle: string, valeur: string) => {
    const champ = [...racine.querySelectorAll('label')].find((l) => l.textContent?.startsWith(libelle))!.querySelector('input')!;
    champ.value = valeur;
    champ.dispatchEvent(new Event('input', { bubbles: true }));
    return champ;
  };

  it('keeps the form on a refusal, and after a creation keeps only the number and the Wi-Fi name', async () => {
    const appels: [string, Record<string, unknown>][] = [];
    const messages: string[] = [];
    let refuser = true;
    let courante: unknown = null;
    const appeler = async <T,>(commande: string, args: Record<string, unknown>): Promise<T> => {
      appels.push([commande, args]);
      if (commande === 'lire_structure') return { paysCode: 'CM' } as T;
      if (commande === 'comptes_equipe') return [] as T;
      if (commande === 'invitation_courante') return courante as T;
      if (commande === 'qr_svg') return { svg: '', url: 'data:image/svg+xml,x' } as T;
      if (refuser) throw new Error('Cet identifiant existe déjà sur cet appareil.');
      courante = { invitation: { code: '004217', lien_local: 'http://h/rejoindre-equipe?invite=004217' }, message_invitation: 'a\nb' };
      return { message: 'Collaborateur créé', courante } as T;
    };
    await act(() => render(<CarteCollaborateurs appeler={appeler} onMessage={(m) => messages.push(m)} />, racine));
    await attendre();
    expect((racine.querySelector('input[type="tel"]') as HTMLInputElement).value).toBe('+237 ');
    act(() => {
      saisir('Nom complet', 'Kofi');
      saisir('Identifiant', 'Kofi');
      saisir('Mot de passe', 'baobab');
      expect(saisir('PIN', '13a5790').value).toBe('135790');
    });

    const envoyer = () => {
      racine.querySelector('form')!.dispatchEvent(new Event('submit', { cancelable: true }));
    };
    await act(envoyer);
    await attendre();
    expect(messages.at(-1)).toBe('Cet identifiant existe déjà sur cet appareil.');
    expect(appels.find(([c]) => c === 'creer_collaborateur')?.[1]).toMatchObject({
      nom_complet: 'Kofi', identifiant: 'Kofi', mot_de_passe: 'baobab', pin: '135790', role: 'operateur',
      telephone_whatsapp: '+237 ', nom_wifi: 'Wi-Fi Équipe', adresse_interface: window.location.origin,
    });
    expect((racine.querySelector('input[type="password"]') as HTMLInputElement).value).toBe('baobab');

    refuser = false;
    await act(envoyer);
    await attendre();
    const valeurs = [...racine.querySelectorAll<HTMLInputElement>('.tavrim-formulaire-collaborateur input')].map((i) => i.value);
    expect(valeurs).toEqual(['', '', '', '', '+237 ', 'Wi-Fi Équipe']);
    expect(racine.querySelector('.tavrim-code-invitation')?.textContent).toBe('004217');
    expect(racine.querySelector('.tavrim-message-invitation')?.textContent).toBe('a\nb');
    await attendre();
    expect(racine.querySelector('.tavrim-qr-cadre img')?.getAttribute('alt')).toBe('QR Code invitation 004217');
    expect(appels.find(([c]) => c === 'qr_svg')?.[1]).toEqual({ texte: 'http://h/rejoindre-equipe?invite=004217', taille: 200 });
  });

  it.each([
    ['', 'https://wa.me/?text=a%0Ab', "WhatsApp s'est ouvert avec votre message\u00a0: choisissez le contact dans WhatsApp, puis appuyez sur Envoyer."],
    ['+237', 'https://wa.me/?text=a%0Ab', "WhatsApp s'est ouvert avec votre message\u00a0: choisissez le contact dans WhatsApp, puis appuyez sur Envoyer."],
    ['06 99 88 77', 'https://wa.me/23706998877?text=a%0Ab', "WhatsApp s'est ouvert pour Kofi (+237 06 99 88 77)\u00a0: appuyez sur Envoyer dans WhatsApp."],
  ])('sends the invitation to the number %j it was made for, and to no other', async (numero, lien, message) => {
    const ouvert = vi.spyOn(window, 'open').mockReturnValue(null);
    const messages: string[] = [];
    const courante = {
      invitation: { code: '004217', identifiant: 'kofi', nom_complet: 'Kofi', telephone_whatsapp: numero, lien_local: 'http://h/rejoindre-equipe?invite=004217' },
      message_invitation: 'a\nb',
    };
    const appeler = async <T,>(commande: string): Promise<T> => {
      if (commande === 'lire_structure') return { paysCode: 'CM' } as T;
      if (commande === 'comptes_equipe') return [] as T;
      if (commande === 'invitation_courante') return courante as T;
      return { svg: '', url: 'data:image/svg+xml,x' } as T;
    };
    await act(() => render(<CarteCollaborateurs appeler={appeler} onMessage={(m) => messages.push(m)} />, racine));
    await attendre();
    const bouton = [...racine.querySelectorAll('button')].find((b) => b.textContent?.includes('Envoyer sur WhatsApp'))!;
    await act(async () => bouton.click());
    await attendre();
    expect(ouvert).toHaveBeenCalledWith(lien, '_blank', 'noopener,noreferrer');
    expect(messages.at(-1)).toBe(message);
    ouvert.mockRestore();
  });
});

describe('per-module access on the Team screen', () => {
  let racine: HTMLElement;
  beforeEach(() => {
    racine = document.createElement('div');
    document.body.appendChild(racine);
  });
  afterEach(() => {
    act(() => render(null, racine));
    racine.remove();
  });
  const attendre = () => act(() => new Promise((r) => setTimeout(r, 0)));

  it('shows each account its modules and saves a collaborator’s ticks, refusing none at all', async () => {
    const appels: [string, Record<string, unknown>][] = [];
    const messages: string[] = [];
    let awa: Record<string, unknown> = { id: 'c2', identifiant: 'awa', role: 'operateur', actif: true, modules: ['module2', 'module5'] };
    const appeler = async <T,>(commande: string, args: Record<string, unknown>): Promise<T> => {
      appels.push([commande, args]);
      if (commande === 'comptes_equipe')
        return [{ id: 'c1', identifiant: 'maman', role: 'proprietaire', actif: true, modules: ['module1'] }, awa] as T;
      if (commande === 'regler_modules_collaborateur') {
        awa = { ...awa, modules: args.modules };
        return { message: 'Modules de awa : Provisions, Menus, Ménage.' } as T;
      }
      return null as T;
    };
    await act(() => render(<CarteCollaborateurs appeler={appeler} onMessage={(m) => messages.push(m)} />, racine));
    await attendre();
    const cellules = () => [...racine.querySelectorAll('td[data-libelle="Modules"]')].map((c) => c.textContent);
    // The owner has every module whatever a stored list says.
    expect(cellules()).toEqual(['Tous', 'Menus, Budget']);
    expect(racine.querySelector('[aria-label="Modules maman"]')).toBeNull();

    await act(async () => (racine.querySelector('[aria-label="Modules awa"]') as HTMLButtonElement).click());
    const cases = () => [...document.querySelectorAll<HTMLInputElement>('.tavrim-choix-modules input[type="checkbox"]')];
    expect(cases().map((c) => c.checked)).toEqual([false, true, false, false, true]);
    const cocher = async (i: number) => act(async () => cases()[i].click());
    await cocher(1);
    await cocher(4);
    const enregistrer = () => act(async () => {
      document.querySelector('.tavrim-choix-modules')!.dispatchEvent(new Event('submit', { cancelable: true }));
    });
    await enregistrer();
    expect(document.querySelector('.tavrim-choix-modules [role="alert"]')?.textContent).toBe('Choisissez au moins un module.');
    expect(appels.some(([c]) => c === 'regler_modules_collaborateur')).toBe(false);

    // Ticked out of order, sent in the catalogue's.
    await cocher(2);
    await cocher(0);
    await cocher(1);
    await enregistrer();
    await attendre();
    expect(appels.find(([c]) => c === 'regler_modules_collaborateur')?.[1]).toEqual({ id: 'c2', modules: ['module1', 'module2', 'module3'] });
    expect(messages.at(-1)).toBe('Modules de awa : Provisions, Menus, Ménage.');
    expect(document.querySelector('.tavrim-choix-modules')).toBeNull();
    expect(cellules()).toEqual(['Tous', 'Provisions, Menus, Ménage']);
  });
});

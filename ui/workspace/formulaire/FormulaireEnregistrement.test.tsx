import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { trouverModule, type DefinitionModule, type Enregistrement } from '../../core/catalogue';
import type { ResultatSauvegarde, SourceDonnees } from '../../data/source';
import { permissionsDuRole } from '../../security/permissions';
import type { PoigneeFormulaire, ProprietesFormulaire } from './contrat';
import { CreationRapide } from './CreationRapide';
import { FormulaireEnregistrement } from './FormulaireEnregistrement';

const m = (id: string) => trouverModule(id) as DefinitionModule;
let racine: HTMLElement;

beforeEach(() => {
  localStorage.clear();
  racine = document.createElement('div');
  document.body.appendChild(racine);
});
afterEach(() => {
  render(null, racine);
  racine.remove();
});

function ouvrir(surcharge: Partial<ProprietesFormulaire> = {}) {
  const sauvegardes: { donnees: Enregistrement; versionBase: number }[] = [];
  const props: ProprietesFormulaire = {
    module: m('module1'),
    source: { enregistrer: vi.fn() } as unknown as SourceDonnees,
    permissions: permissionsDuRole('proprietaire'),
    devise: 'FCFA',
    formation: false,
    telephone: false,
    references: {},
    enregistrer: async (donnees, versionBase): Promise<ResultatSauvegarde> => {
      sauvegardes.push({ donnees, versionBase });
      return { ok: true, valeur: { ...donnees, id: donnees.id ?? 'nouveau-1' } };
    },
    onModifie: vi.fn(),
    onEnregistre: vi.fn(),
    onQuitter: vi.fn(),
    ...surcharge,
  };
  act(() => render(<FormulaireEnregistrement {...props} />, racine));
  return { props, sauvegardes };
}

const champ = (cle: string, moduleId = 'module1') =>
  racine.querySelector<HTMLInputElement>(`#champ-${moduleId}-${cle}`)!;
const erreurDe = (cle: string, moduleId = 'module1') =>
  racine.querySelector(`#champ-${moduleId}-${cle}-erreur`)?.textContent ?? '';
const bouton = (texte: string) =>
  [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === texte) as HTMLButtonElement;

function saisir(el: HTMLInputElement | HTMLSelectElement, valeur: string) {
  act(() => {
    el.value = valeur;
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}
async function cliquer(el: HTMLElement) {
  await act(async () => { el.click(); });
}
async function soumettre() {
  await act(async () => {
    racine.querySelector('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
}
function remplirProvision(quantite: string) {
  saisir(champ('designation'), 'Riz parfumé');
  saisir(champ('quantite_stock'), quantite);
  saisir(champ('seuil_alerte'), '2');
  saisir(champ('prix_unitaire'), '1500');
  saisir(champ('lieu_achat'), 'Marché Total');
}

describe('a new provision', () => {
  it('opens with its defaults and shows the stock value live, without saving', () => {
    const { sauvegardes, props } = ouvrir();
    expect(racine.querySelector('h2')!.textContent).toBe('Enregistrer — Provision foyer');
    expect(champ('code_article').value).toMatch(/^ART-\d{4}-\d{4}$/);
    const d = new Date();
    const aujourdhui = `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`;
    // The purchase is today; the expiry is never guessed.
    expect([champ('date_achat').value, champ('date_peremption').value]).toEqual([aujourdhui, '']);
    // Typing starts on the product, not on the automatic code (typing there would replace it).
    expect(document.activeElement).toBe(champ('designation'));
    expect([champ('categorie').value, champ('unite').value, champ('statut').value]).toEqual(['Céréales & Féculents', 'Sac', 'Disponible']);
    expect(champ('categorie').querySelector('option')!.textContent).toBe('Sélectionner...');
    expect([champ('designation').value, champ('quantite_stock').value, champ('observations').value]).toEqual(['', '', '']);
    expect(racine.querySelector('label[for="champ-module1-prix_unitaire"]')!.textContent).toBe('Prix unitaire (FCFA) *');

    saisir(champ('quantite_stock'), '3');
    saisir(champ('prix_unitaire'), '1500');
    expect(champ('valeur_stock').value).toBe('4 500 FCFA');
    expect(champ('valeur_stock').readOnly).toBe(true);
    expect(sauvegardes).toHaveLength(0);
    expect(props.onModifie).toHaveBeenCalledWith(true);
  });

  it('refuses to save with one error per empty required field, and names the field', async () => {
    const { sauvegardes } = ouvrir();
    saisir(champ('lieu_achat'), 'Marché Total');
    await soumettre();
    expect(erreurDe('designation')).toBe('Le champ « Produit / Denrée » est obligatoire.');
    expect(erreurDe('quantite_stock')).toBe('Le champ « Quantité stock » est obligatoire.');
    expect(erreurDe('prix_unitaire')).toBe('Le champ « Prix unitaire » est obligatoire.');
    expect(erreurDe('lieu_achat')).toBe('');
    expect(racine.querySelectorAll('.tavrim-erreur-champ')).toHaveLength(4); // designation, quantity, threshold, price
    expect(sauvegardes).toHaveLength(0);
  });

  it('refuses a negative quantity, accepts 0, saves the computed value and removes the draft', async () => {
    const { sauvegardes, props } = ouvrir();
    remplirProvision('-4');
    expect(localStorage.getItem('tavrim-draft-module1-op')).toContain('Riz parfumé');
    await soumettre();
    expect(erreurDe('quantite_stock')).toBe('Le champ « Quantité stock » ne peut pas être négatif.');
    expect(sauvegardes).toHaveLength(0);

    saisir(champ('quantite_stock'), '0');
    await soumettre();
    expect(sauvegardes).toHaveLength(1);
    expect(sauvegardes[0].versionBase).toBe(0);
    expect(sauvegardes[0].donnees).toMatchObject({ quantite_stock: 0, prix_unitaire: 1500, valeur_stock: 0, est_exemple: false });
    expect('id' in sauvegardes[0].donnees).toBe(false);
    expect(props.onEnregistre).toHaveBeenCalledWith(expect.objectContaining({ id: 'nouveau-1' }), 'Enregistrement créé avec succès.');
    expect(props.onModifie).toHaveBeenLastCalledWith(false);
    expect(localStorage.getItem('tavrim-draft-module1-op')).toBeNull();
  });

  it('never saves "1,5" in a whole-number quantity as 15, and reads a pasted amount with its currency', async () => {
    const { sauvegardes } = ouvrir();
    remplirProvision('1,5');
    saisir(champ('prix_unitaire'), '25 000 FCFA');
    await soumettre();
    expect(erreurDe('quantite_stock')).toBe('Le champ « Quantité stock » attend un nombre entier, sans virgule ni point (« 1,5 »).');
    expect(champ('quantite_stock').value).toBe('1,5');
    expect(sauvegardes).toHaveLength(0);

    saisir(champ('quantite_stock'), '15');
    await soumettre();
    expect(sauvegardes[0].donnees).toMatchObject({ quantite_stock: 15, prix_unitaire: 25000, valeur_stock: 375000 });
  });

  it('brings back an abandoned form with its auto code; a saved one starts afresh', async () => {
    const premier = ouvrir();
    const code = champ('code_article').value;
    saisir(champ('designation'), 'Huile rouge');
    await cliquer(bouton('Annuler'));
    expect(document.body.textContent).toContain('Modifications non enregistrées');
    await cliquer(bouton('Continuer la saisie'));
    expect(document.body.textContent).not.toContain('Modifications non enregistrées');
    await cliquer(bouton('Annuler'));
    await cliquer(bouton('Abandonner'));
    expect(premier.props.onQuitter).toHaveBeenCalled();
    act(() => render(null, racine));

    ouvrir();
    expect([champ('code_article').value, champ('designation').value]).toEqual([code, 'Huile rouge']);
    remplirProvision('5');
    await soumettre();
    act(() => render(null, racine));
    ouvrir();
    expect(champ('designation').value).toBe('');
  });

  it('saves from the unsaved-changes dialog', async () => {
    const { sauvegardes, props } = ouvrir();
    remplirProvision('5');
    await cliquer(bouton('Annuler'));
    const dansDialogue = [...document.querySelectorAll<HTMLButtonElement>('.tavrim-dialogue button')];
    await cliquer(dansDialogue.find((b) => b.textContent === 'Enregistrer')!);
    expect(sauvegardes).toHaveLength(1);
    expect(props.onEnregistre).toHaveBeenCalled();
  });

  it('keeps the form and its values when the save fails', async () => {
    const { props } = ouvrir({ enregistrer: async () => ({ ok: false, message: '' }) });
    remplirProvision('5');
    await soumettre();
    expect(racine.textContent).toContain('Enregistrement non appliqué.');
    expect(champ('designation').value).toBe('Riz parfumé');
    expect(props.onEnregistre).not.toHaveBeenCalled();
    expect(props.onQuitter).not.toHaveBeenCalled();
  });

  it('offers training only for a new record outside training mode', () => {
    const demarrer = vi.fn();
    ouvrir({ onDemarrerFormation: demarrer });
    bouton("S'entraîner sur ce formulaire").click();
    expect(demarrer).toHaveBeenCalled();
    act(() => render(null, racine));
    ouvrir({ onDemarrerFormation: demarrer, formation: true });
    expect(bouton("S'entraîner sur ce formulaire")).toBeUndefined();
  });

  it('answers the module screen through its handle', async () => {
    const poignee: { current: PoigneeFormulaire | null } = { current: null };
    const { props } = ouvrir({ poignee });
    saisir(champ('designation'), 'Sel');
    act(() => poignee.current!.quitter());
    expect(document.body.textContent).toContain('Modifications non enregistrées');
    let consomme = false;
    act(() => { consomme = poignee.current!.retour(); });
    expect(consomme).toBe(true);
    expect(poignee.current!.retour()).toBe(false);
    act(() => poignee.current!.quitter(true));
    expect(props.onQuitter).toHaveBeenCalled();
  });
});

describe('changing a record', () => {
  it('turns a sample into a real record, with its id and base version', async () => {
    const exemple = {
      id: 'exemple-module1-1', code_article: 'ART-2026-0001', designation: 'Riz', categorie: 'Céréales & Féculents', unite: 'Sac',
      quantite_stock: 10, seuil_alerte: 2, prix_unitaire: 1000, valeur_stock: 10000, date_achat: '01/03/2026',
      lieu_achat: 'Total', statut: 'Disponible', est_exemple: true, version_enregistrement: 3, op_uuid: 'u-1',
    };
    const { sauvegardes, props } = ouvrir({ enregistrement: exemple });
    expect(racine.querySelector('h2')!.textContent).toBe('Modifier — Provision foyer');
    expect(champ('prix_unitaire').value).toBe('1 000');
    await cliquer(bouton('Mettre à jour'));
    expect(sauvegardes).toHaveLength(1);
    expect(sauvegardes.at(-1)!.versionBase).toBe(3);
    expect(sauvegardes.at(-1)!.donnees).toMatchObject({ id: 'exemple-module1-1', est_exemple: false, date_peremption: '' });
    expect('op_uuid' in sauvegardes.at(-1)!.donnees).toBe(false);
    expect(props.onEnregistre).toHaveBeenCalledWith(expect.anything(), 'Modifications enregistrées.');
  });

  it('is refused to a reader', () => {
    ouvrir({ permissions: permissionsDuRole('lecteur'), enregistrement: { id: 'a' } });
    expect(racine.textContent).toContain("Rôle Lecteur : la modification n'est pas autorisée.");
    expect(racine.querySelector('form')).toBeNull();
  });
});

describe('the Menus form and its provisions', () => {
  const provisions = [{ id: 'p1', designation: 'Poulet bicyclette', prix_unitaire: 3500 }];

  it('copies the unit price of the chosen provision, and nothing for an unknown text', () => {
    ouvrir({ module: m('module2'), references: { provisions_stocks: provisions } });
    expect([...racine.querySelectorAll('#champ-module2-code_article-suggestions option')].map((o) => o.getAttribute('value'))).toEqual(['Poulet bicyclette']);
    saisir(champ('code_article', 'module2'), 'Poulet');
    expect(champ('prix_unitaire', 'module2').value).toBe('');
    saisir(champ('code_article', 'module2'), 'Poulet bicyclette');
    expect(champ('prix_unitaire', 'module2').value).toBe('3 500');
    saisir(champ('quantite', 'module2'), '4');
    expect(champ('montant_total', 'module2').value).toBe('14 000 FCFA');
  });

  it('creates a provision on the spot and selects it', async () => {
    const creees: { table: string; donnees: Enregistrement }[] = [];
    const changees = vi.fn();
    ouvrir({
      module: m('module2'),
      references: { provisions_stocks: provisions },
      onDonneesChangees: changees,
      enregistrerDans: async (table, donnees) => {
        creees.push({ table, donnees });
        return { ok: true, valeur: { ...donnees, id: 'p2' } };
      },
    });
    const plus = racine.querySelector<HTMLButtonElement>('.tavrim-bouton-plus')!;
    expect(plus.title).toBe('Créer rapidement\u00a0: Provision foyer');
    await cliquer(plus);
    expect(document.body.textContent).toContain('Création rapide — Provision foyer');
    const rapide = (cle: string) => document.querySelector<HTMLInputElement>(`#rapide-module1-${cle}`)!;
    expect(rapide('categorie').querySelector('option')!.textContent).toBe('Céréales & Féculents');
    await cliquer(bouton('Créer et sélectionner'));
    expect(document.body.textContent).toContain('Le champ « Produit / Denrée » est obligatoire.');
    saisir(rapide('designation'), 'Tomate concentrée');
    saisir(rapide('quantite_stock'), '6');
    saisir(rapide('seuil_alerte'), '2');
    saisir(rapide('prix_unitaire'), '250');
    saisir(rapide('lieu_achat'), 'Marché Total');
    await cliquer(bouton('Créer et sélectionner'));
    expect(creees).toHaveLength(1);
    expect(creees[0]).toMatchObject({ table: 'provisions_stocks', donnees: { designation: 'Tomate concentrée', valeur_stock: 1500, est_exemple: false } });
    expect(document.body.textContent).not.toContain('Création rapide —');
    expect(champ('code_article', 'module2').value).toBe('Tomate concentrée');
    expect(champ('prix_unitaire', 'module2').value).toBe('250');
    expect(racine.textContent).toContain('Provision foyer « Tomate concentrée » créé et sélectionné.');
    expect(changees).toHaveBeenCalled();
  });

  it('refuses quick creation to a reader', async () => {
    act(() => render(
      <CreationRapide cible={m('module1')} devise="FCFA" mode="bureau" peutEcrire={false}
        enregistrer={vi.fn()} onFermer={vi.fn()} onCree={vi.fn()} />, racine));
    await cliquer(bouton('Créer et sélectionner'));
    expect(racine.textContent).toContain('Rôle Lecteur : création refusée.');
  });
});

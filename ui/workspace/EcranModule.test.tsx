import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Enregistrement } from '../core/catalogue';
import type { ResultatSauvegarde } from '../data/source';
import { structureParDefaut } from '../lib/montant';
import { permissionsDuRole } from '../security/permissions';
import { demanderRetour } from '../lib/retour';
import type { ProprietesEcranModule } from './contexte';
import { EcranModule } from './EcranModule';
import { oublierEtatsListe } from './etatListe';
import { oublierMois } from './MoisListe';
import type { ProprietesFormulaire } from './formulaire/contrat';
import { module } from './test/fixtures';
import { lienWhatsApp, type DestinataireWhatsApp } from '../lib/whatsapp';
import { SourceMemoire } from './test/sourceMemoire';

// The record form is tested on its own; here it only has to hand back what the screen gave it.
const formulaire: { props: ProprietesFormulaire | null } = { props: null };
vi.mock('./formulaire/FormulaireEnregistrement', () => ({
  FormulaireEnregistrement: (props: ProprietesFormulaire) => {
    formulaire.props = props;
    return <div data-testid="formulaire">formulaire</div>;
  },
}));
// WhatsApp is not opened here; the link the screen asks for is checked.
const whatsapp = vi.hoisted(() => ({ ouvrirWhatsApp: vi.fn(async () => ({ ok: true, url: '', message: '' })) }));
vi.mock('../lib/whatsapp', async (original) => ({ ...(await original<typeof import('../lib/whatsapp')>()), ...whatsapp }));

let racine: HTMLElement;
beforeEach(() => {
  oublierEtatsListe();
  formulaire.props = null;
  whatsapp.ouvrirWhatsApp.mockClear();
  racine = document.createElement('div');
  document.body.appendChild(racine);
});
afterEach(() => {
  render(null, racine);
  racine.remove();
});

const provisions: Enregistrement[] = [
  { id: 'p-riz', designation: 'Riz parfumé', categorie: 'Céréales & Féculents', quantite_stock: 10, statut: 'Disponible', modifie_le: '2026-01-04T00:00:00.000Z' },
  { id: 'p-huile', designation: 'Huile', categorie: 'Huiles & Condiments', quantite_stock: 2, statut: 'Stock bas', modifie_le: '2026-01-03T00:00:00.000Z' },
  { id: 'p-savon', designation: 'Savon', categorie: 'Hygiène & Lessive', quantite_stock: 100, statut: 'Stock bas', modifie_le: '2026-01-02T00:00:00.000Z' },
  { id: 'p-gaz', designation: 'Gaz', categorie: 'Gaz & Énergie', quantite_stock: 3, statut: 'Épuisé', modifie_le: '2026-01-01T00:00:00.000Z', est_formation: true },
];

async function attendre() {
  for (let i = 0; i < 5; i++) await act(async () => { await new Promise((r) => setTimeout(r, 0)); });
}

async function monter(surcharge: Partial<ProprietesEcranModule> = {}, tables: Record<string, Enregistrement[]> = { provisions_stocks: provisions }) {
  const source = new SourceMemoire(tables);
  const props: ProprietesEcranModule = {
    module: module('module1'),
    source,
    identifiant: 'awa',
    permissions: permissionsDuRole('proprietaire'),
    structure: { ...structureParDefaut(), nomOrganisme: 'Famille Ngoma' },
    devise: 'FCFA',
    formation: false,
    telephone: false,
    onVue: vi.fn(),
    onFormulaireModifie: vi.fn(),
    onDonneesChangees: vi.fn(),
    ...surcharge,
  };
  act(() => render(<EcranModule {...props} />, racine));
  await attendre();
  return { source, props };
}

const lignes = () => [...racine.querySelectorAll('tbody tr[data-id]')].map((tr) => tr.getAttribute('data-id'));
const texte = () => racine.textContent ?? '';
const bouton = (libelle: string) =>
  [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === libelle || b.getAttribute('aria-label') === libelle) as HTMLButtonElement | undefined;
const entete = (libelle: string) =>
  [...racine.querySelectorAll('th')].find((th) => th.textContent?.startsWith(libelle)) as HTMLElement;

async function cliquer(el: Element | null | undefined) {
  if (!el) throw new Error('élément absent');
  await act(async () => { (el as HTMLElement).click(); });
  await attendre();
}
async function saisir(el: HTMLInputElement | HTMLSelectElement, valeur: string) {
  await act(async () => {
    el.value = valeur;
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}
function retourModule(): boolean {
  let pris = false;
  act(() => { pris = demanderRetour('ecran'); });
  return pris;
}

describe('module list', () => {
  it('lists the records of the mode, newest first, with the count and the key figures', async () => {
    await monter({ module: module('module1') });
    expect(texte()).toContain('Courses, provisions et stocks');
    expect(texte()).toContain('3 éléments');
    // Default sort: date_achat descending, equal (empty) everywhere, so load order stays.
    expect(lignes()).toEqual(['p-riz', 'p-huile', 'p-savon']);
    expect(racine.querySelector('.tavrim-indicateurs')?.textContent).toContain('Total provisions3');
  });

  it('finds "cereales" without its accents', async () => {
    await monter();
    await saisir(racine.querySelector('input[type=search]') as HTMLInputElement, 'cereales');
    expect(lignes()).toEqual(['p-riz']);
    expect(texte()).toContain('1 élément');
    await saisir(racine.querySelector('input[type=search]') as HTMLInputElement, 'introuvable');
    expect(texte()).toContain('Aucun résultat ne correspond à votre recherche ou à vos filtres.');
    await cliquer(bouton('Effacer les filtres'));
    expect(lignes()).toHaveLength(3);
  });

  it('sorts numbers as numbers and dates in calendar order, flipping on a second click', async () => {
    await monter();
    await cliquer(entete('Quantité stock'));
    expect(lignes()).toEqual(['p-huile', 'p-riz', 'p-savon']);
    expect(entete('Quantité stock').textContent).toBe('Quantité stock [A-Z]');
    await cliquer(entete('Quantité stock'));
    expect(lignes()).toEqual(['p-savon', 'p-riz', 'p-huile']);
    expect(entete('Quantité stock').textContent).toBe('Quantité stock [Z-A]');

    render(null, racine);
    await monter({ module: module('module2') }, {
      menus_repas: [
        { id: 'm-jan', date_repas: '01/01/2026', modifie_le: '2' },
        { id: 'm-dec', date_repas: '31/12/2025', modifie_le: '1' },
      ],
    });
    await cliquer(entete('Date du repas'));
    expect(lignes()).toEqual(['m-dec', 'm-jan']);
  });

  it('keeps the selection made under a filter, and deletes exactly those records', async () => {
    const { source, props } = await monter();
    await saisir(racine.querySelector('select') as HTMLSelectElement, 'Stock bas');
    expect(lignes()).toEqual(['p-huile', 'p-savon']);
    await cliquer(racine.querySelector('thead input[type=checkbox]') as HTMLInputElement);
    await saisir(racine.querySelector('select') as HTMLSelectElement, 'TOUS');
    expect(lignes()).toHaveLength(3);
    expect((racine.querySelector('thead input[type=checkbox]') as HTMLInputElement).checked).toBe(false);
    await cliquer(bouton('Supprimer (2)'));
    expect(document.querySelector('[role=alertdialog]')?.textContent).toContain(
      'Voulez-vous supprimer définitivement 2 élément(s) sélectionné(s) ? Cette opération est enregistrée dans le journal d\'audit SHA-256.',
    );
    await cliquer(bouton('Confirmer la suppression'));
    expect(source.suppressions).toEqual([{ table: 'provisions_stocks', ids: ['p-huile', 'p-savon'], identifiant: 'awa', formation: false }]);
    expect(lignes()).toEqual(['p-riz']);
    expect(texte()).toContain('2 élément(s) supprimé(s) définitivement.');
    expect(bouton('Supprimer (2)')).toBeUndefined();
    expect(props.onDonneesChangees).toHaveBeenCalledTimes(1);
  });

  it('reports a refused deletion and keeps the records', async () => {
    const { source, props } = await monter();
    source.refusSuppression = 'Suppression refusée par l\'appareil maître.';
    await cliquer(racine.querySelector('tbody input[type=checkbox]') as HTMLInputElement);
    await cliquer(bouton('Supprimer (1)'));
    await cliquer(bouton('Confirmer la suppression'));
    expect(document.querySelector('[role=alertdialog]')).toBeNull();
    expect(texte()).toContain('Suppression refusée par l\'appareil maître.');
    expect(lignes()).toHaveLength(3);
    expect(props.onDonneesChangees).not.toHaveBeenCalled();
  });

  it('shows a reader no "+", no pencil and "· Lecture seule"', async () => {
    await monter({ permissions: permissionsDuRole('lecteur') });
    expect(texte()).toContain('3 éléments · Lecture seule');
    expect(bouton('Ajouter Provision foyer')).toBeUndefined();
    expect(bouton('Modifier')).toBeUndefined();
    expect(bouton('Ouvrir')).toBeDefined();
    expect(bouton('Importer CSV')).toBeUndefined();
    expect(bouton('CSV')?.disabled).toBe(false);
  });

  it('imports a chosen CSV file, reloads the list and empties the picker', async () => {
    const { props } = await monter();
    const champ = racine.querySelector('input[type=file]') as HTMLInputElement;
    expect(champ.accept).toBe('.csv,text/csv');
    const fichier = new File(['Produit / Denrée;Quantité stock\r\nSel;4\r\nSucre;1'], 'courses.csv', { type: 'text/csv' });
    Object.defineProperty(champ, 'files', { value: [fichier], configurable: true });
    await act(async () => { champ.dispatchEvent(new Event('change')); });
    await attendre();
    expect(champ.value).toBe('');
    expect(texte()).toContain('2 ligne(s) importée(s) depuis le fichier CSV.');
    expect(texte()).toContain('5 éléments');
    expect(props.onDonneesChangees).toHaveBeenCalled();
  });

  it('offers no export while the list shows nothing', async () => {
    await monter();
    const recherche = racine.querySelector('input[type=search]') as HTMLInputElement;
    await act(async () => {
      recherche.value = 'introuvable';
      recherche.dispatchEvent(new Event('input'));
    });
    expect(bouton('CSV')?.disabled).toBe(true);
  });

  it('shows the training records only in training mode', async () => {
    await monter({ formation: true });
    expect(lignes()).toEqual(['p-gaz']);
  });
});

describe('phone list', () => {
  it.each([
    // the default sort (date descending) marks its column
    ['module2', 'menus_repas', ['Réf. menu', 'Date ▼', 'Budget repas'], ['Total (2)', '', '29\u202f500 FCFA'], ['MNU-2', 'Poulet DG', '01/12/26', '12\u202f000 FCFA']],
    ['module3', 'taches_menage', ['Réf. tâche', 'Date ▼', 'Statut'], null, ['TAC-2', 'Balayer la cour', '01/12/26', 'Servi']],
  ])('%s', async (id, table, entetes, totaux, ligneB) => {
    await monter({ module: module(id), telephone: true }, {
      [table]: [
        { id: 'a', reference_menu: 'MNU-1', montant_total: 17500, statut: 'Planifié' },
        {
          id: 'b', reference_menu: 'MNU-2', reference_tache: 'TAC-2', plat_principal: 'Poulet DG', designation: 'Balayer la cour',
          date_repas: '01/12/2026', date_prevue: '01/12/2026', montant_total: 12000, statut: 'Servi', est_exemple: true,
        },
      ],
    });
    // What the record is, under its code; the date keeps its year; the amount its digits together.
    const cellules = [...racine.querySelectorAll('tbody tr[data-id=b] td')].slice(1, -1);
    expect([
      cellules[0].querySelector('.tavrim-fin-visible')?.textContent, cellules[0].querySelector('.tavrim-titre-ligne')?.textContent,
      ...cellules.slice(1).map((td) => td.textContent),
    ]).toEqual(ligneB);
    const titres = [...racine.querySelectorAll('thead th')].map((th) => th.textContent);
    expect(titres.slice(1, -1)).toEqual(entetes);
    const pied = racine.querySelector('tfoot tr');
    expect(pied ? [...pied.querySelectorAll('td')].slice(1, -1).map((td) => td.textContent) : null).toEqual(totaux);
    expect(racine.querySelector('tbody tr[data-id=b] td:nth-child(2) .tavrim-badge-exemple')?.textContent).toBe('EX');
  });

  it('keeps the tools in a drawer that back closes', async () => {
    await monter({ telephone: true });
    expect(bouton('CSV')).toBeUndefined();
    await cliquer(bouton('Outils ▾'));
    expect(bouton('CSV')).toBeDefined();
    let pris = false;
    await act(async () => { pris = demanderRetour('ecran'); });
    expect(pris).toBe(true);
    expect(bouton('Outils ▾')).toBeDefined();
    expect(bouton('CSV')).toBeUndefined();
  });

  it('opens a row action sheet that deletes the record by its display key', async () => {
    await monter({ telephone: true });
    await cliquer(racine.querySelector('tbody tr[data-id=p-huile] button'));
    expect(document.querySelector('.tavrim-feuille')?.textContent).toContain('Huile');
    await cliquer(bouton('Supprimer'));
    expect(document.querySelector('[role=alertdialog]')?.textContent).toContain('supprimer définitivement Huile ?');
  });
});

describe('detail view', () => {
  it('shows every field, sends the summary to WhatsApp, and goes back on request', async () => {
    const { props } = await monter();
    await cliquer(racine.querySelector('tbody tr[data-id=p-riz] button'));
    expect(props.onVue).toHaveBeenLastCalledWith('fiche');
    expect(texte()).toContain('Fiche Provision foyer — p-riz');
    const cellules = [...racine.querySelectorAll('.tavrim-fiche-cellule')];
    expect(cellules[0].textContent).toBe('Code article—');
    expect(cellules.find((c) => c.textContent?.startsWith('Rayon'))?.textContent).toBe('Rayon / FamilleCéréales & Féculents');
    expect(racine.querySelector('.tavrim-fiche-large dt')?.textContent).toBe('Rangement et notes');

    await cliquer(bouton('WhatsApp'));
    // A provision has no number: the user picks the contact in WhatsApp.
    expect(whatsapp.ouvrirWhatsApp).toHaveBeenCalledWith(
      expect.stringMatching(/^\*Famille Ngoma — Provision foyer\*\n- Produit \/ Denrée\u00a0: Riz parfumé/),
      { nom: 'Riz parfumé', numero: '' },
    );
    expect(texte()).toContain("WhatsApp s'est ouvert avec votre message\u00a0: choisissez le contact dans WhatsApp, puis appuyez sur Envoyer.");

    expect(retourModule()).toBe(true);
    await attendre();
    expect(lignes()).toHaveLength(3);
    expect(retourModule()).toBe(false);
  });

  it("sends a staff member's summary to that member's own number, never to anybody else's", async () => {
    const personnel: Enregistrement[] = [
      { id: 'e-mireille', code_agent: 'AGT-1', nom_complet: 'Mireille Nganga', telephone: '06 123 45 67', prix_unitaire: 85000, observations: 'Repos le dimanche' },
      { id: 'e-arsene', code_agent: 'AGT-2', nom_complet: 'Arsène Moukala', prix_unitaire: 75000 },
    ];
    await monter({ module: module('module4') }, { personnel_maison: personnel });
    await cliquer(bouton('Tous'));
    for (const [id, numero, lien, message] of [
      ['e-mireille', '+242 06 123 45 67', 'https://wa.me/242061234567?text=',
        "WhatsApp s'est ouvert pour Mireille Nganga (+242 06 123 45 67)\u00a0: appuyez sur Envoyer dans WhatsApp."],
      ['e-arsene', '', 'https://wa.me/?text=',
        "WhatsApp s'est ouvert avec votre message\u00a0: choisissez le contact dans WhatsApp, puis appuyez sur Envoyer."],
    ]) {
      whatsapp.ouvrirWhatsApp.mockClear();
      await cliquer(racine.querySelector(`tbody tr[data-id=${id}] button`));
      await cliquer(bouton('WhatsApp'));
      const [recap, destinataire] = whatsapp.ouvrirWhatsApp.mock.calls[0] as unknown as [string, DestinataireWhatsApp];
      expect(destinataire.numero).toBe(numero);
      expect(lienWhatsApp(recap, destinataire.numero).startsWith(lien)).toBe(true);
      expect(texte()).toContain(message);
      expect(retourModule()).toBe(true);
      await attendre();
    }
  });

  it('returns to the list after deleting the record it shows', async () => {
    const { source } = await monter();
    await cliquer(racine.querySelector('tbody tr[data-id=p-huile] button'));
    await cliquer(bouton('Supprimer'));
    expect(document.querySelector('[role=alertdialog]')?.textContent).toContain('cette fiche (Provision foyer)');
    expect(retourModule()).toBe(true); // closes the dialog first
    await attendre();
    expect(document.querySelector('[role=alertdialog]')).toBeNull();
    await cliquer(bouton('Supprimer'));
    await cliquer(bouton('Confirmer la suppression'));
    expect(source.suppressions[0].ids).toEqual(['p-huile']);
    expect(racine.querySelector('.tavrim-fiche')).toBeNull();
    expect(lignes()).toEqual(['p-riz', 'p-savon']);
    expect(texte()).toContain('1 élément(s) supprimé(s) définitivement.');
  });
});

async function sauver(donnees: Enregistrement): Promise<ResultatSauvegarde> {
  let resultat: ResultatSauvegarde = { ok: false, message: 'aucune réponse' };
  await act(async () => {
    resultat = await formulaire.props!.enregistrer(donnees, 0);
  });
  return resultat;
}

/** Saves through the form's save path, which must accept, and answers the stored record. */
async function sauverAccepte(donnees: Enregistrement): Promise<Enregistrement> {
  const resultat = await sauver(donnees);
  if (!resultat.ok) throw new Error(resultat.message);
  return resultat.valeur;
}

describe('save path and remembered state', () => {
  it('saves through the data source, reloads and tells the shell', async () => {
    const { source, props } = await monter({ formation: true });
    await cliquer(bouton('Ajouter Provision foyer'));
    expect(props.onVue).toHaveBeenLastCalledWith('formulaire');
    expect(texte()).toContain('Nouveau · Provision foyer');
    const enregistre = await sauverAccepte({ designation: 'Sel', est_exemple: false });
    expect(source.sauvegardes[0]).toMatchObject({ table: 'provisions_stocks', versionBase: 0, formation: true });
    expect(props.onDonneesChangees).toHaveBeenCalledTimes(1);
    act(() => formulaire.props!.onEnregistre(enregistre, 'Enregistrement créé avec succès.'));
    await attendre();
    expect(lignes()).toEqual([enregistre.id, 'p-gaz']);
    expect(texte()).toContain('Enregistrement créé avec succès.');
  });

  it('puts the keyboard on the saved row, clears the message on the next view, and leaves a view on Escape', async () => {
    const { source } = await monter();
    await cliquer(bouton('Ajouter Provision foyer'));
    const enregistre = await sauverAccepte({ designation: 'Sel', est_exemple: false });
    act(() => formulaire.props!.onEnregistre(enregistre, 'Enregistrement créé avec succès.'));
    await attendre();
    await act(async () => { await new Promise((fin) => setTimeout(fin, 120)); });
    const id = String(enregistre.id);
    expect(document.activeElement?.closest('tr')?.getAttribute('data-id')).toBe(id);
    expect(texte()).toContain('Enregistrement créé avec succès.');

    await cliquer(racine.querySelector(`tbody tr[data-id="${id}"] button`));
    expect(texte()).not.toContain('Enregistrement créé avec succès.');
    // The first action the keyboard reaches in a detail view destroys nothing.
    expect(racine.querySelector('.tavrim-fiche-actions button')?.textContent).not.toBe('Supprimer');
    const echap = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    await act(async () => { window.dispatchEvent(echap); });
    await attendre();
    expect(echap.defaultPrevented).toBe(true);
    expect(racine.querySelector('.tavrim-fiche')).toBeNull();
    // On the list, Escape is not the screen's to take.
    const echapListe = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    await act(async () => { window.dispatchEvent(echapListe); });
    expect(echapListe.defaultPrevented).toBe(false);
    expect(source.sauvegardes).toHaveLength(1);
  });

  it('passes a refused save back to the form unchanged', async () => {
    const { source, props } = await monter();
    source.refusSauvegarde = 'Conflit de version.';
    await cliquer(bouton('Ajouter Provision foyer'));
    const resultat = await sauver({ designation: 'Sel' });
    expect(resultat).toEqual({ ok: false, message: 'Conflit de version.' });
    expect(props.onDonneesChangees).not.toHaveBeenCalled();
  });

  it('finds the search, filter and sort again when the module is shown again', async () => {
    await monter();
    await saisir(racine.querySelector('input[type=search]') as HTMLInputElement, 'huile');
    await cliquer(entete('Quantité stock'));
    render(null, racine);
    await monter();
    expect((racine.querySelector('input[type=search]') as HTMLInputElement).value).toBe('huile');
    expect(entete('Quantité stock').textContent).toBe('Quantité stock [A-Z]');
    expect(lignes()).toEqual(['p-huile']);
  });
});

describe('table layout of the list', () => {
  beforeEach(() => localStorage.clear());
  const cible = () => racine.querySelector('.tavrim-alignement-cible')?.textContent;
  const presse = (libelle: string) => bouton(libelle)?.getAttribute('aria-pressed');
  const cellule = (id: string, colonne: number) =>
    racine.querySelector<HTMLElement>(`tr[data-id="${id}"]`)!.querySelectorAll<HTMLElement>('td')[colonne + 1];
  const stocke = () => JSON.parse(localStorage.getItem('tavrim-table-align-v1') ?? '{}').module1;

  it('targets cells and columns, writes each scope, counts the overrides and resets', async () => {
    await monter();
    expect(entete('Quantité').title).toBe('Quantité stock — Cliquer pour trier (double-clic pour aligner)');
    await cliquer(bouton('Alignement'));
    // First column of the first listed record, code columns centred by default.
    expect(cible()).toBe('Ligne 1 · Code article');
    expect(presse('Cellule')).toBe('true');
    expect(presse('Centré')).toBe('true');
    expect(entete('Quantité').title).toBe('Quantité stock — Cliquer pour aligner cette colonne');

    // A header click in alignment mode targets the column (and does not sort).
    const avant = lignes();
    await cliquer(entete('Quantité'));
    expect(lignes()).toEqual(avant);
    expect(cible()).toBe('En-tête · Quantité stock');
    expect(presse('Colonne')).toBe('true');
    expect(presse('Droite')).toBe('true');
    await cliquer(bouton('Centré'));
    expect(stocke().colonnes).toEqual({ quantite_stock: { h: 'center' } });
    expect(entete('Quantité').style.textAlign).toBe('center');
    expect(cellule('p-huile', 3).style.textAlign).toBe('center');
    expect(bouton('Alignement (1)')).toBeDefined();

    // One body cell on its own: left, top and roomy, the rest of the column stays centred.
    await cliquer(cellule('p-huile', 3));
    expect(cible()).toBe('Ligne 2 · Quantité stock');
    expect(presse('Cellule')).toBe('true');
    await cliquer(bouton('Gauche'));
    await cliquer(bouton('Haut'));
    await cliquer(bouton('Confort'));
    expect(stocke().cellules).toEqual({ 'p-huile::quantite_stock': { h: 'left', v: 'top', pad: 'confort' } });
    const style = cellule('p-huile', 3).style;
    expect([style.textAlign, style.verticalAlign, style.padding]).toEqual(['left', 'top', '14px 16px']);
    expect(cellule('p-riz', 3).style.textAlign).toBe('center');
    expect(bouton('Alignement (2)')).toBeDefined();

    await cliquer(bouton('Réinitialiser'));
    expect(stocke()).toEqual({ densiteGlobale: 'normal', colonnes: {}, cellules: {} });
    expect(bouton('Alignement')).toBeDefined();
    expect(cellule('p-huile', 3).style.textAlign).toBe('right');
  });

  it('turns alignment mode on by a double click; on a phone the mode shows the full table', async () => {
    await monter();
    await act(async () => {
      cellule('p-savon', 1).dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    });
    await attendre();
    expect(cible()).toBe('Ligne 3 · Produit / Denrée');
    act(() => render(null, racine));

    await monter({ telephone: true });
    expect(racine.querySelector('.tavrim-liste-telephone')).not.toBeNull();
    await cliquer(bouton('Outils ▾'));
    await cliquer(bouton('Alignement'));
    // Opening the tool closed the drawer; the full table lets cells be targeted.
    expect(bouton('Outils ▾')).toBeDefined();
    expect(racine.querySelector('.tavrim-liste-telephone')).toBeNull();
    expect(cible()).toBe('Ligne 1 · Code article');
  });
});

describe('the month of the budget', () => {
  const maintenant = new Date();
  const deux = (n: number) => String(n).padStart(2, '0');
  const date = (decalage: number, jour = 15) => {
    const d = new Date(maintenant.getFullYear(), maintenant.getMonth() + decalage, jour);
    return `${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${d.getFullYear()}`;
  };
  const mouvements: Enregistrement[] = [
    { id: 'm-revenu', designation: 'Salaire', type_mouvement: 'Entrée', categorie_foyer: 'Revenus du foyer', montant_mvt: 500000, date_mvt: date(0, 1), statut: 'Validé' },
    { id: 'm-eau', designation: 'Eau', type_mouvement: 'Sortie', categorie_foyer: 'Eau / LCDE', montant_mvt: 20000, date_mvt: date(0), statut: 'À payer' },
    { id: 'm-avant', designation: 'Loyer', type_mouvement: 'Sortie', categorie_foyer: 'Loyer / Charges', montant_mvt: 150000, date_mvt: date(-1), statut: 'Payé' },
  ];
  beforeEach(() => oublierMois());

  it('opens on the current month; previous, "Tous" and the key figures follow it', async () => {
    await monter({ module: module('module5') }, { budget_foyer: mouvements });
    expect(lignes().sort()).toEqual(['m-eau', 'm-revenu']);
    expect(texte()).toContain('Solde net480 000 FCFA');
    expect(racine.querySelector('svg[data-graphique=postes]')).not.toBeNull();
    await cliquer(bouton('Mois précédent'));
    expect(lignes()).toEqual(['m-avant']);
    expect(texte()).toContain('Solde net-150 000 FCFA');
    await cliquer(bouton('Tous'));
    expect(racine.querySelector('.tavrim-mois-libelle')?.textContent).toBe('Tous les mois');
    expect(lignes()).toHaveLength(3);
    // "Tous" again comes back to the current month.
    await cliquer(bouton('Tous'));
    expect(lignes().sort()).toEqual(['m-eau', 'm-revenu']);
  });

  it('leaves the modules without a month alone', async () => {
    await monter();
    expect(racine.querySelector('.tavrim-selecteur-mois')).toBeNull();
    expect(racine.querySelector('.tavrim-bilan-mois')).toBeNull();
  });
});

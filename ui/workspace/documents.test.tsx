// The module screen's PDF buttons, with the real builder and writer; only the file saver is replaced.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Enregistrement } from '../core/catalogue';
import { structureParDefaut } from '../lib/montant';
import { permissionsDuRole } from '../security/permissions';
import { definirOrientation } from '../documents/preferences';
import type { ProprietesEcranModule } from './contexte';
import { EcranModule } from './EcranModule';
import { oublierEtatsListe } from './etatListe';
import { module } from './test/fixtures';
import { SourceMemoire } from './test/sourceMemoire';

const saver = vi.hoisted(() => ({
  enregistrerFichier: vi.fn(async (nom: string, _mime: string, _b64: string, _ouvrir?: boolean) => ({
    ok: true, chemin: `/Documents/${nom}`, message: `Fichier enregistré dans\u00a0: /Documents/${nom}`,
  })),
}));
vi.mock('../lib/fichiers', async (original) => ({ ...(await original<object>()), ...saver }));

let racine: HTMLElement;
beforeEach(() => {
  oublierEtatsListe();
  localStorage.clear();
  saver.enregistrerFichier.mockClear();
  racine = document.createElement('div');
  document.body.appendChild(racine);
});
afterEach(() => {
  render(null, racine);
  racine.remove();
});

const provisions: Enregistrement[] = [
  { id: 'p-riz', code_article: 'ART-1', designation: 'Riz', quantite_stock: 10, valeur_stock: 25000, statut: 'Disponible' },
  { id: 'p-huile', code_article: 'ART-2', designation: 'Huile', quantite_stock: 2, valeur_stock: 4000, statut: 'Stock bas' },
  { id: 'p-sel', code_article: 'ART-3', designation: 'Sel', quantite_stock: 1, valeur_stock: 300, statut: 'Stock bas' },
];

async function attendreQue(condition: () => boolean) {
  for (let i = 0; i < 400 && !condition(); i++) await act(async () => { await new Promise((r) => setTimeout(r, 10)); });
  expect(condition()).toBe(true);
}

async function monter(surcharge: Partial<ProprietesEcranModule> = {}) {
  const props: ProprietesEcranModule = {
    module: module('module1'),
    source: new SourceMemoire({ provisions_stocks: provisions }),
    identifiant: 'awa',
    permissions: permissionsDuRole('lecteur'),
    structure: structureParDefaut(),
    devise: 'FCFA',
    formation: false,
    telephone: false,
    onVue: vi.fn(),
    onFormulaireModifie: vi.fn(),
    onDonneesChangees: vi.fn(),
    ...surcharge,
  };
  act(() => render(<EcranModule {...props} />, racine));
  await attendreQue(() => racine.querySelectorAll('tbody tr[data-id]').length === 3);
}

const bouton = (libelle: string) =>
  [...racine.querySelectorAll('button')].find((b) => b.textContent?.trim() === libelle) as HTMLButtonElement;
const cliquer = (el: Element) => act(async () => { (el as HTMLElement).click(); });
const info = () => racine.querySelector('.tavrim-carte-info');
const appel = (i = 0) => saver.enregistrerFichier.mock.calls[i];

describe('PDF exports of the module screen', () => {
  it('exports the ticked records as a list in the list orientation, even for a reader', async () => {
    await monter();
    const cases = racine.querySelectorAll('tbody input[type=checkbox]');
    await cliquer(cases[0]);
    await cliquer(cases[2]);
    await cliquer(bouton('Exporter PDF sélection'));
    await attendreQue(() => info() !== null);
    const [nom, mime, base64, ouvrir] = appel();
    expect(nom).toMatch(/^module1-landscape-\d{13}\.pdf$/);
    expect([mime, ouvrir]).toEqual(['application/pdf', false]);
    expect(atob(base64.slice(0, 8))).toMatch(/^%PDF-/);
    expect(info()!.textContent).toContain(`Fichier enregistré dans\u00a0: /Documents/${nom} (Paysage (A4 horizontal))`);
    expect(info()!.className).not.toContain('erreur');
  }, 30_000);

  it('blank form in the stored orientation; a refused save shows the saver message and the orientation', async () => {
    definirOrientation('vierge', 'portrait');
    await monter();
    await cliquer(bouton('Fiche vierge'));
    await attendreQue(() => saver.enregistrerFichier.mock.calls.length === 1 && info() !== null);
    expect(appel()[0]).toBe('fiche-vierge-module1-portrait.pdf');
    expect(info()!.textContent).toContain('(Portrait (A4 vertical))');
    saver.enregistrerFichier.mockResolvedValueOnce({ ok: false, chemin: '', message: "Échec d'enregistrement Windows\u00a0: disque plein" });
    await cliquer(bouton('Fiche vierge'));
    await attendreQue(() => (info()?.className ?? '').includes('erreur'));
    expect(info()!.textContent).toContain("Échec d'enregistrement Windows\u00a0: disque plein (Portrait (A4 vertical))");
  }, 30_000);

  it('exports the record sheet from the detail view; an unreadable logo gives the export error', async () => {
    definirOrientation('fiche', 'landscape');
    await monter({ structure: { ...structureParDefaut(), afficherLogo: true, logoDataUrl: 'data:image/gif;base64,R0lGODlh' } });
    await cliquer(racine.querySelector('tbody tr[data-id=p-huile] button')!);
    await cliquer(bouton('Exporter PDF'));
    await attendreQue(() => info() !== null);
    expect(info()!.textContent).toContain('Erreur export PDF\u00a0: Impossible de charger ce fichier image.');
    expect(saver.enregistrerFichier).not.toHaveBeenCalled();
  }, 30_000);
});

import { describe, expect, it } from 'vitest';
import { sourcePrincipale } from '../data/principal';
import { module } from '../workspace/test/fixtures';
import { SourceMemoire } from '../workspace/test/sourceMemoire';
import { exporterCsv, importerCsv, MESSAGES_CSV, type DemandeImport } from './echangeCsv';

const provisions = module('module1');
const fichier = (texte: string | Uint8Array) => new Blob([texte as BlobPart], { type: 'text/csv' });
const maintenant = new Date(2026, 10, 24, 9, 0, 0, 0);

function demande(source: DemandeImport['source'], peutEcrire = true): DemandeImport {
  return { module: provisions, source, identifiant: 'ama', formation: false, peutEcrire, maintenant };
}

describe('CSV import', () => {
  it.each([
    { cas: 'a reader', texte: 'Produit\nRiz', peutEcrire: false, message: MESSAGES_CSV.refus },
    { cas: 'a header and blank lines', texte: '\uFEFFProduit;Prix unitaire\r\n\r\n   \r\n', peutEcrire: true, message: MESSAGES_CSV.vide },
    { cas: 'an empty file', texte: '', peutEcrire: true, message: MESSAGES_CSV.vide },
    { cas: 'an unclosed quote', texte: 'Produit\n"Riz\nHuile', peutEcrire: true, message: MESSAGES_CSV.illisible },
    { cas: 'Latin-1 text', texte: new Uint8Array([0x50, 0x72, 0x69, 0x78, 0x0a, 0xe9, 0x0a]), peutEcrire: true, message: MESSAGES_CSV.illisible },
  ])('$cas gets its message and writes nothing', async ({ texte, peutEcrire, message }) => {
    const source = new SourceMemoire();
    const compteRendu = await importerCsv(demande(source, peutEcrire), fichier(texte));
    expect(compteRendu).toEqual({ ok: false, message, crees: 0 });
    expect(source.sauvegardes).toHaveLength(0);
  });

  // A number the form would refuse stops the whole file before anything is written, naming its row
  // as the spreadsheet shows it (the blank row and the break inside quotes as they count there).
  it.each([
    { cas: 'a decimal quantity', ligne: 'Sel;1,5', message: 'Ligne 5\u00a0: Le champ « Quantité stock » attend un nombre entier, sans virgule ni point (« 1,5 »).' },
    { cas: 'a decimal price', ligne: 'Sel;2;"2 500,50 FCFA"', message: 'Ligne 5\u00a0: Le champ « Prix unitaire » attend un nombre entier, sans virgule ni point (« 2 500,50 FCFA »).' },
    { cas: 'a word for a number', ligne: 'Sel;deux', message: 'Ligne 5\u00a0: Le champ « Quantité stock » n\'accepte que des chiffres (« deux »).' },
  ])('refuses $cas with its row and field, and writes nothing', async ({ ligne, message }) => {
    for (const source of [new SourceMemoire(), sourcePrincipale(async () => { throw new Error('nothing may be sent'); })]) {
      const texte = `Produit / Denrée;Quantité stock;Prix unitaire\r\nRiz;2;"1 000"\r\n\r\n"Huile\r\nde palme";3\r\n${ligne}\r\nMil;4`;
      expect(await importerCsv(demande(source), fichier(texte))).toEqual({ ok: false, message, crees: 0 });
      if (source instanceof SourceMemoire) expect(source.sauvegardes).toHaveLength(0);
    }
  });

  it('sends the whole file to the principal in one request with distinct auto codes', async () => {
    const appels: [string, Record<string, unknown>][] = [];
    const source = sourcePrincipale(async <T,>(commande: string, args: Record<string, unknown>) => {
      appels.push([commande, args]);
      return { crees: (args.enregistrements as unknown[]).length } as T;
    });
    const compteRendu = await importerCsv(demande(source), fichier('designation,Prix unitaire\nRiz,"17 500"\nHuile,1 250 000 FCFA\n'));
    expect(compteRendu).toEqual({ ok: true, message: '2 ligne(s) importée(s) depuis le fichier CSV.', crees: 2 });
    expect(appels).toHaveLength(1);
    const [commande, args] = appels[0];
    expect(commande).toBe('importer_enregistrements');
    const lignes = args.enregistrements as Record<string, unknown>[];
    expect(lignes.map((l) => [l.designation, l.prix_unitaire])).toEqual([['Riz', 17500], ['Huile', 1250000]]);
    expect(lignes[0].code_article).not.toBe(lignes[1].code_article);
  });

  it('reports a line the core refused with the read failure, the earlier lines counted', async () => {
    const source = sourcePrincipale(async <T,>() => ({ crees: 1, echec: { ligne: 2, message: 'Enregistrement n° 2 non enregistré.' } }) as T);
    const compteRendu = await importerCsv(demande(source), fichier('Produit\nRiz\nHuile'));
    expect(compteRendu).toEqual({ ok: false, message: MESSAGES_CSV.illisible, crees: 1 });
  });

  it('without a batch, saves line by line and skips the lines refused', async () => {
    const source = new SourceMemoire();
    let n = 0;
    const enregistrer = source.enregistrer.bind(source);
    source.enregistrer = async (...args) => (++n === 2 ? { ok: false, message: 'Refusé.' } : enregistrer(...args));
    const compteRendu = await importerCsv(demande(source), fichier('Produit / Denrée;Quantité stock\nRiz;2\nSel;3\nHuile;4'));
    expect(compteRendu.message).toBe('2 ligne(s) importée(s) depuis le fichier CSV.');
    expect(source.tables.provisions_stocks.map((e) => e.designation)).toEqual(['Riz', 'Huile']);
  });
});

describe('CSV export', () => {
  it('downloads the file outside the desktop window and counts the lines', async () => {
    const compteRendu = await exporterCsv(provisions, [{ designation: 'Riz' }, { designation: 'Sel' }], new Date(2026, 11, 1));
    expect(compteRendu).toEqual({
      ok: true, crees: 0, message: '2 ligne(s) CSV exportée(s). Fichier « module1-01-12-2026.csv » téléchargé.',
    });
  });
});

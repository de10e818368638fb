import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import contrat from '../../catalogue/commandes.json';
import { clientCommandes, commande, NOMS_COMMANDES } from './commandes';

function sources(dossier: string): string[] {
  return readdirSync(dossier).flatMap((nom) => {
    const chemin = join(dossier, nom);
    if (statSync(chemin).isDirectory()) return sources(chemin);
    return /\.tsx?$/.test(nom) && !/\.test\.tsx?$/.test(nom) ? [chemin] : [];
  });
}

describe('command client', () => {
  it('knows exactly the commands of catalogue/commandes.json', () => {
    const declarees = Object.keys(contrat.commandes).sort();
    expect(declarees.length).toBeGreaterThan(30);
    expect([...NOMS_COMMANDES].sort()).toEqual(declarees);
    expect(Object.keys(commande).sort()).toEqual(declarees);
  });

  it('sends the declared name with the arguments given', async () => {
    const appels: [string, Record<string, unknown>][] = [];
    const client = clientCommandes(async <T,>(nom: string, args: Record<string, unknown>) => {
      appels.push([nom, args]);
      return nom as T;
    });
    expect(await client.lire_table({ table: 'menus_repas' })).toBe('lire_table');
    await client.verrouiller();
    expect(appels).toEqual([
      ['lire_table', { table: 'menus_repas' }],
      ['verrouiller', {}],
    ]);
  });

  it('is the only caller of the core over the bridge: no screen names a core command', () => {
    const racine = join(__dirname, '..');
    const fautifs: string[] = [];
    for (const fichier of sources(racine)) {
      if (fichier.endsWith(join('data', 'commandes.ts'))) continue;
      const texte = readFileSync(fichier, 'utf8');
      if (/invoquer(<[^>]*>)?\([^)]*'local'\)/s.test(texte)) fautifs.push(`${fichier}: groupe local`);
      for (const m of texte.matchAll(/invoquer(?:<[^>]*>)?\(\s*'([a-z_]+)'/g))
        if (m[1] in contrat.commandes) fautifs.push(`${fichier}: ${m[1]}`);
      for (const nom of NOMS_COMMANDES)
        if (nom.includes('_') && texte.includes(`'${nom}'`)) fautifs.push(`${fichier}: '${nom}'`);
    }
    expect(fautifs).toEqual([]);
  });
});

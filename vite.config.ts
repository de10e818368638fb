import { defineConfig, type Plugin } from 'vite';
import preact from '@preact/preset-vite';
import { readdirSync, readFileSync, statSync, existsSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';

const racine = resolve(import.meta.dirname);
const dossierAssets = join(racine, 'assets');

// The icons, logos and favicon are served by path (icones/<nom>.svg, medias/logos/...):
// copy them as they are next to the built bundle.
function copierMedias(): Plugin {
  const sources = ['favicon.svg', 'icones', 'medias'];
  const lister = (chemin: string): string[] =>
    statSync(chemin).isDirectory() ? readdirSync(chemin).flatMap((n) => lister(join(chemin, n))) : [chemin];
  return {
    name: 'domelia-medias',
    generateBundle() {
      for (const source of sources) {
        const chemin = join(dossierAssets, source);
        if (!existsSync(chemin)) continue;
        for (const fichier of lister(chemin)) {
          this.emitFile({ type: 'asset', fileName: relative(dossierAssets, fichier), source: readFileSync(fichier) });
        }
      }
    },
  };
}

// The page's title and loading text come from the application identity, like everything else that names it.
function identitePage(): Plugin {
  const { application, editeur } = JSON.parse(readFileSync(join(racine, 'catalogue', 'identite.json'), 'utf8'));
  const titre = `${application.nom} — Application hors ligne ${editeur.marque}`;
  return {
    name: 'domelia-identite',
    transformIndexHtml: (html) =>
      html.replaceAll('__TITRE_PAGE__', titre).replaceAll('__NOM_APPLICATION__', application.nom),
  };
}

export default defineConfig({
  root: join(racine, 'ui'),
  base: '/',
  publicDir: false,
  plugins: [preact(), copierMedias(), identitePage()],
  // The PDF writer's worker loads the writer itself on demand: it needs module chunks.
  worker: { format: 'es' },
  build: {
    outDir: join(racine, 'build', 'ui'),
    emptyOutDir: true,
    assetsDir: 'assets',
    sourcemap: false,
    target: 'es2020',
    // The PDF writer and its fonts (≈ 850 KB each) are separate chunks, fetched with the first document.
    chunkSizeWarningLimit: 900,
  },
});

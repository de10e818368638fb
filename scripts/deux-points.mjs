#!/usr/bin/env node
// French typography in the interface's texts: a no-break space before ":", so that a colon never starts
// a line. Rewrites in place the string literals, template texts, regular expressions, JSX texts and JSX
// attribute strings of the .ts/.tsx files under the given folders (\u00a0 in code, &nbsp; in JSX).
//
// Only a plain space between a character and a colon that ends the text or is followed by white space
// is touched: "a ? b : c" in code, "12:30", URLs, CSS ":hover" and "{ cle: valeur }" are left alone.
// Test files (*.test.*, e2e/) follow only where the text before or after the colon is one that the
// interface itself writes, so expectations of the core's own messages keep their plain space; a text
// whose colon sits between two placeholders ("${nom} : ${valeur}") gives no such words, and the tests
// of it are mended by hand. Texts
// the core writes too (the messages of catalogue/commandes.json) keep the core's spelling everywhere.
//
//   node scripts/deux-points.mjs ui e2e            rewrite
//   node scripts/deux-points.mjs --verifier ui e2e list what would change, exit 1 if anything would
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import ts from 'typescript';

const args = process.argv.slice(2);
const verifier = args.includes('--verifier');
const racines = args.filter((a) => a !== '--verifier');
if (racines.length === 0) {
  console.error('Usage : node scripts/deux-points.mjs [--verifier] DOSSIER...');
  process.exit(2);
}

function fichiers(chemin) {
  if (statSync(chemin).isFile()) return /\.tsx?$/.test(chemin) && !chemin.endsWith('.d.ts') ? [chemin] : [];
  return readdirSync(chemin).flatMap((n) => (n === 'node_modules' ? [] : fichiers(join(chemin, n))));
}
const estTest = (f) => /\.test\.tsx?$/.test(f) || /(^|\/)e2e\//.test(f) || /(^|\/)test\//.test(f);
// Text read back from a PDF by poppler shows a plain space: a test statement whose comment names
// poppler keeps its expectations as they are.

/** The text parts of a file: [start, end) of each literal's content, and how a no-break space is written there. */
function parties(fichier, source) {
  const sf = ts.createSourceFile(fichier, source, ts.ScriptTarget.Latest, true, fichier.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const trouvees = [];
  const luParPoppler = (noeud) => {
    let instruction = noeud;
    while (instruction.parent && !ts.isBlock(instruction.parent) && !ts.isSourceFile(instruction.parent)) instruction = instruction.parent;
    return (ts.getLeadingCommentRanges(source, instruction.pos) ?? []).some((c) => source.slice(c.pos, c.end).includes('poppler'));
  };
  const ajouter = (noeud, avant, apres, jsx) => {
    const debut = noeud.getStart(sf) + avant;
    const fin = noeud.getEnd() - apres;
    if (fin > debut && !luParPoppler(noeud)) trouvees.push({ debut, fin, jsx, suitPlaceholder: avant === 1 && source[debut - 1] === '}' });
  };
  const visiter = (n) => {
    switch (n.kind) {
      case ts.SyntaxKind.StringLiteral:
        // Module names and property names written as strings are code.
        if (ts.isImportDeclaration(n.parent) || ts.isExportDeclaration(n.parent) || ts.isExternalModuleReference(n.parent)) break;
        if ((ts.isPropertyAssignment(n.parent) || ts.isPropertySignature(n.parent)) && n.parent.name === n) break;
        ajouter(n, 1, 1, ts.isJsxAttribute(n.parent));
        break;
      case ts.SyntaxKind.NoSubstitutionTemplateLiteral:
        ajouter(n, 1, 1, false);
        break;
      case ts.SyntaxKind.TemplateHead:
      case ts.SyntaxKind.TemplateMiddle:
        ajouter(n, 1, 2, false);
        break;
      case ts.SyntaxKind.TemplateTail:
        ajouter(n, 1, 1, false);
        break;
      case ts.SyntaxKind.RegularExpressionLiteral: {
        // Playwright matches a role's name with its white space made plain.
        if (ts.isPropertyAssignment(n.parent) && n.parent.name.getText(sf) === 'name') break;
        const texte = n.getText(sf);
        ajouter(n, 1, texte.length - texte.lastIndexOf('/'), false);
        break;
      }
      case ts.SyntaxKind.JsxText:
        ajouter(n, 0, 0, true);
        break;
      default:
        break;
    }
    ts.forEachChild(n, visiter);
  };
  visiter(sf);
  return trouvees;
}

/** Each place to change in a text part: its index, and the words before and after the colon. */
function places(texte, suitPlaceholder) {
  const resultat = [];
  for (const m of texte.matchAll(/ (?=:($|\s|\\[nrt]))/g)) {
    const i = m.index;
    if (i === 0 ? !suitPlaceholder : /\s|\\/.test(texte[i - 1])) continue;
    const avant = texte.slice(0, i).split(/\$\{|\}/).pop().replace(/\\/g, '').trim().split(/\s+/).slice(-2).join(' ');
    const apres = texte.slice(i + 2).split(/\$\{/)[0].replace(/\\/g, '').trim().split(/\s+/).slice(0, 2).join(' ');
    resultat.push({ i, avant, apres });
  }
  return resultat;
}

const tous = racines.flatMap(fichiers);
const sources = tous.filter((f) => !estTest(f));

// "Argument invalide : …" and the like: the words before the colon in the core's command messages.
const duCoeur = new Set();
const commandes = readFileSync(new URL('../catalogue/commandes.json', import.meta.url), 'utf8');
for (const m of commandes.matchAll(/"([^"\\]*?) :/g)) duCoeur.add(m[1].trim().split(/\s+/).slice(-2).join(' '));
// The phone's training store answers an unknown table in the core's words.
duCoeur.add('Table inconnue');
const commun = (pl) => [...duCoeur].some((a) => pl.avant.endsWith(a));

// The words around each colon the interface writes: what a test may expect with a no-break space.
const avants = new Set();
const apres = new Set();
const lus = new Map();
for (const f of tous) {
  const source = readFileSync(f, 'utf8');
  lus.set(f, { source, parties: parties(f, source) });
}
for (const f of sources) {
  const { source, parties: p } = lus.get(f);
  for (const partie of p) {
    for (const pl of places(source.slice(partie.debut, partie.fin), partie.suitPlaceholder)) {
      if (commun(pl)) continue;
      if (pl.avant.length >= 3) avants.add(pl.avant);
      if (pl.apres.length >= 4) apres.add(pl.apres);
    }
  }
}
const connue = (pl) => [...avants].some((a) => pl.avant.endsWith(a)) || [...apres].some((a) => pl.apres.startsWith(a));

let total = 0;
for (const f of tous) {
  const { source, parties: p } = lus.get(f);
  const test = estTest(f);
  const remplacements = [];
  for (const partie of p) {
    const texte = source.slice(partie.debut, partie.fin);
    for (const pl of places(texte, partie.suitPlaceholder)) {
      if (commun(pl) || (test && !connue(pl))) continue;
      remplacements.push({ position: partie.debut + pl.i, par: partie.jsx ? '&nbsp;' : '\\u00a0' });
    }
  }
  if (remplacements.length === 0) continue;
  total += remplacements.length;
  if (verifier) {
    for (const r of remplacements) {
      const ligne = source.slice(0, r.position).split('\n').length;
      console.log(`${f}:${ligne}: ${source.split('\n')[ligne - 1].trim()}`);
    }
    continue;
  }
  let resultat = source;
  for (const r of remplacements.sort((a, b) => b.position - a.position)) {
    resultat = resultat.slice(0, r.position) + r.par + resultat.slice(r.position + 1);
  }
  writeFileSync(f, resultat);
}
console.log(`${total} espace(s) avant « : » ${verifier ? 'à remplacer' : 'remplacée(s)'}.`);
if (verifier && total > 0) process.exit(1);

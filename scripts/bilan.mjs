// Adds up the results of every test runner into one line: "<n> passed, <m> failed".
// A runner that left no result counts as one failure.
import { existsSync, readFileSync } from 'node:fs';

let passes = 0;
let echecs = 0;
let ignores = 0;
for (const fichier of process.argv.slice(2)) {
  if (!existsSync(fichier)) {
    echecs += 1;
    continue;
  }
  const texte = readFileSync(fichier, 'utf8');
  if (fichier.endsWith('.xml')) {
    // CTest writes one <testsuite>; GoogleTest (the Windows test programs) totals under <testsuites>.
    const suite = texte.match(/<testsuites\b[^>]*>/)?.[0] ?? texte.match(/<testsuite\b[^>]*>/)?.[0] ?? '';
    const attribut = (nom) => Number(suite.match(new RegExp(`\\b${nom}="(\\d+)"`))?.[1] ?? 0);
    const total = attribut('tests');
    const rates = attribut('failures') + attribut('errors');
    const sautes = attribut('skipped') + attribut('disabled');
    if (total === 0) echecs += 1;
    passes += total - rates - sautes;
    echecs += rates;
    ignores += sautes;
  } else {
    const r = JSON.parse(texte);
    if ((r.numTotalTests ?? 0) === 0) echecs += 1;
    passes += r.numPassedTests ?? 0;
    echecs += (r.numFailedTests ?? 0) + (r.success === false && !r.numFailedTests ? 1 : 0);
    ignores += (r.numPendingTests ?? 0) + (r.numTodoTests ?? 0);
  }
}
console.log(`${passes} passed, ${echecs} failed${ignores ? `, ${ignores} skipped` : ''}`);
process.exit(echecs ? 1 : 0);

import { useState } from 'preact/hooks';
import { IDENTITE_APPLICATION } from '../lib/identite';

// The root component decides which face to show; until start-up has finished, the loading face.
export function App() {
  const [pret] = useState(false);
  if (!pret) return <div class="tavrim-chargement">Chargement de {IDENTITE_APPLICATION.nom}...</div>;
  return null;
}

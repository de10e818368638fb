import { render } from 'preact';
import { act } from 'preact/test-utils';
import { expect, it, vi } from 'vitest';

// The desktop bridge: only the links it is asked to open are kept.
const hote = vi.hoisted(() => ({ ouverts: [] as string[] }));
vi.mock('../lib/hote', () => ({
  pontPresent: () => true,
  invoquer: async (nom: string, args: { url: string }) => {
    if (nom === 'ouvrir_url_externe') hote.ouverts.push(args.url);
    return null;
  },
}));

import { EcranAPropos } from './EcranAPropos';

it('"Contacter le support" opens a chat with the support number shown, and only when pressed', async () => {
  const racine = document.createElement('div');
  document.body.appendChild(racine);
  act(() => render(<EcranAPropos />, racine));
  expect(racine.textContent).toContain('+242 06 555 01 23');
  expect(hote.ouverts).toEqual([]);
  const bouton = [...racine.querySelectorAll('button')].find((b) => b.textContent === 'Contacter le support')!;
  await act(async () => bouton.click());
  await act(async () => { await new Promise((r) => setTimeout(r, 0)); });
  expect(hote.ouverts).toHaveLength(1);
  const url = new URL(hote.ouverts[0]);
  expect(url.origin + url.pathname).toBe('https://wa.me/242065550123');
  expect(url.searchParams.get('text')).toBe("Bonjour, j'ai besoin d'aide avec TAVRIM Domelia Pro (version 1.0.1).");
  expect(racine.querySelector('[role=status]')?.textContent).toBe(
    "WhatsApp s'est ouvert pour Assistance officielle TAVRIM (+242 06 555 01 23)\u00a0: appuyez sur Envoyer dans WhatsApp.",
  );
  act(() => render(null, racine));
  racine.remove();
});

import { render } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { BandeauWifi } from './BandeauWifi';
import type { EtatSecondaire } from './contrat';
import { structureParDefaut } from '../lib/montant';

const awa = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', actif: true };

function etat(enLigne: boolean, enAttente: number, compte: EtatSecondaire['compte'] = awa): EtatSecondaire {
  return { connecte: true, compte, structure: structureParDefaut(), tables: {}, versionTables: 1, enLigne, enAttente };
}

describe('Wi-Fi banner', () => {
  const hote = document.createElement('div');
  document.body.append(hote);
  afterEach(() => render(null, hote));

  // The whole line as a person reads it, the bold count apart, and the background colour per state.
  it.each([
    [etat(true, 0), 'Connecté au Wi-Fi équipe · Awa Diallo (Opérateur)', null, '#1D3F91'],
    [etat(false, 0), 'Hors ligne (brouillons locaux actifs) · Awa Diallo (Opérateur)', null, '#B45309'],
    [etat(false, 3), 'Hors ligne (brouillons locaux actifs) · Awa Diallo (Opérateur) · 3 opération(s) en attente', '· 3 opération(s) en attente', '#B45309'],
    [etat(true, 1, { ...awa, nom_complet: '', role: 'lecteur' }), 'Connecté au Wi-Fi équipe · awa (Lecteur) · 1 opération(s) en attente', '· 1 opération(s) en attente', '#1D3F91'],
  ])('%#: says who is connected, the waiting writes and the state colour', (e, texte, gras, fond) => {
    render(<BandeauWifi etat={e} onSynchroniser={async () => undefined} onDeconnexion={() => undefined} />, hote);
    const bandeau = hote.querySelector<HTMLElement>('[data-testid="bandeau-wifi"]')!;
    expect(bandeau.querySelector('[role="status"]')!.textContent!.replace(/\s+/g, ' ').trim()).toBe(texte);
    expect(bandeau.querySelector('strong')?.textContent ?? null).toBe(gras);
    const couleur = (c: string) => c.replace(/\s/g, '').toLowerCase();
    const attendu = { '#1D3F91': 'rgb(29,63,145)', '#B45309': 'rgb(180,83,9)' }[fond]!;
    expect([fond.toLowerCase(), attendu]).toContain(couleur(bandeau.style.background));
    expect(couleur(bandeau.style.color)).toMatch(/^(#ffffff|rgb\(255,255,255\))$/);
    expect([...bandeau.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Synchroniser', 'Déconnexion']);
  });
});

import { describe, expect, it } from 'vitest';
import {
  ETAT_PARTAGE_PAR_DEFAUT,
  heureActivite,
  libelleCollaborateur,
  libelleRefus,
  texteBadge,
  titreAppareils,
} from './partageWifi';

describe('Wi-Fi sharing card texts', () => {
  it('badge and devices title follow the state', () => {
    expect(texteBadge(ETAT_PARTAGE_PAR_DEFAUT)).toBe('Serveur Wi-Fi arrêté');
    const actif = { ...ETAT_PARTAGE_PAR_DEFAUT, actif: true, url_base: 'http://192.168.1.20:47820' };
    expect(texteBadge(actif)).toBe('Actif · http://192.168.1.20:47820');
    expect(titreAppareils(actif)).toBe('Appareils secondaires connectés (0)');
  });

  it('names the collaborator and writes the last activity on two digits', () => {
    const s = { poignee: 'p', identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', device_label: 'Tecno', derniere_activite_ms: new Date(2026, 11, 13, 7, 5, 9).getTime() };
    expect(libelleCollaborateur(s)).toBe('Awa Diallo (awa)');
    expect(heureActivite(s.derniere_activite_ms)).toBe('07:05:09');
    expect(heureActivite(null)).toBe('');
  });

  it.each([
    [{ utilisateur: 'awa', cible: 'menus_repas m1', raison: 'Ce compte a été révoqué par le Propriétaire.' },
      'awa · menus_repas m1\u00a0: Ce compte a été révoqué par le Propriétaire.'],
    [{ utilisateur: 'appareil', cible: ' ', raison: 'Type de mutation inconnu.' },
      'appareil · écriture illisible\u00a0: Type de mutation inconnu.'],
  ])('lists a refused device write with its reason (%o)', (refus, texte) => {
    expect(libelleRefus({ horodatage: '2026-12-14T05:00:00.000Z', ...refus })).toBe(texte);
  });
});

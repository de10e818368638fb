// The Team screen's first card: local Wi-Fi sharing, driven by the core. The state is read again every
// 2 seconds while the card is shown, so devices appear and leave as the host sees them.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { clientCommandes, type Appeler } from '../data/commandes';
import { Icone } from '../lib/icones';
import { libelleRole } from '../security/permissions';
import './equipe.css';
import {
  ETAT_PARTAGE_PAR_DEFAUT,
  PERIODE_ETAT_MS,
  heureActivite,
  libelleCollaborateur,
  libelleRefus,
  texteBadge,
  titreAppareils,
  type EtatPartageWifi,
  type SessionAppareil,
} from './partageWifi';

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

export interface ProprietesCartePartageWifi {
  appeler?: Appeler;
  /** The Team screen's message line (this card's and the collaborators' messages). */
  message: string;
  onMessage(texte: string): void;
}

export function CartePartageWifi(p: ProprietesCartePartageWifi) {
  const [etat, setEtat] = useState<EtatPartageWifi>(ETAT_PARTAGE_PAR_DEFAUT);
  const [occupe, setOccupe] = useState(false);
  const commande = useMemo(() => clientCommandes(p.appeler), [p.appeler]);

  useEffect(() => {
    let vivant = true;
    const lire = () =>
      commande.etat_partage_wifi<EtatPartageWifi>().then(
        (e) => vivant && setEtat(e),
        () => undefined, // the last state stays; the next reading may succeed
      );
    void lire();
    const minuterie = setInterval(lire, PERIODE_ETAT_MS);
    return () => {
      vivant = false;
      clearInterval(minuterie);
    };
  }, [commande]);

  const agir = async (appel: () => Promise<{ etat: EtatPartageWifi; message: string }>) => {
    setOccupe(true);
    try {
      const r = await appel();
      setEtat(r.etat);
      p.onMessage(r.message);
    } catch (e) {
      p.onMessage(texteErreur(e));
    }
    setOccupe(false);
  };

  const revoquer = (s: SessionAppareil) => {
    // The row goes at once, before the next reading.
    setEtat((e) => ({ ...e, sessions: e.sessions.filter((x) => x.poignee !== s.poignee) }));
    void agir(() => commande.revoquer_appareil_wifi({ poignee: s.poignee }));
  };

  return (
    <section class="tavrim-carte tavrim-partage-wifi" aria-labelledby="titre-partage-wifi">
      <h3 class="tavrim-carte-titre" id="titre-partage-wifi">Partage Wi-Fi local multi-appareils</h3>
      <p>
        Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur
        navigateur ou QR Code sur le même réseau Wi-Fi.
      </p>
      <div class="tavrim-actions tavrim-actions-gauche">
        <span
          data-testid="badge-serveur-wifi"
          class={`tavrim-badge ${etat.actif ? 'tavrim-badge-vert' : 'tavrim-badge-gris'}`}
          role="status"
        >
          {texteBadge(etat)}
        </span>
        <button
          type="button"
          data-testid="btn-toggle-wifi"
          class={`tavrim-bouton ${etat.actif ? 'tavrim-bouton-danger' : 'tavrim-bouton-primaire'}`}
          disabled={occupe}
          onClick={() => void agir(() => commande.basculer_partage_wifi())}
        >
          <Icone nom="equipe" taille={16} /> {etat.actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
        </button>
      </div>
      {etat.reprise && (
        <p
          data-testid="reprise-partage"
          class={`tavrim-carte-info ${etat.reprise.ok ? 'tavrim-carte-info-succes' : 'tavrim-carte-info-erreur'}`}
          role={etat.reprise.ok ? 'status' : 'alert'}
        >
          {etat.reprise.message}
        </p>
      )}
      {p.message && (
        <div class="tavrim-carte-info" role="status">
          <span data-testid="message-equipe">{p.message}</span>
          <button type="button" class="tavrim-bouton" onClick={() => p.onMessage('')}>Fermer</button>
        </div>
      )}
      {etat.actif && (
        <div class="tavrim-appareils-wifi">
          <h4>{titreAppareils(etat)}</h4>
          {etat.sessions.length === 0 ? (
            <p>
              Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code
              ou son lien d'invitation (15 min).
            </p>
          ) : (
            <div class="tavrim-tableau-cadre">
              <table class="tavrim-tableau" data-testid="appareils-wifi">
                <thead>
                  <tr>
                    <th>Collaborateur</th>
                    <th>Rôle</th>
                    <th>Appareil</th>
                    <th class="tavrim-centre">Dernière activité</th>
                    <th class="tavrim-centre">Action</th>
                  </tr>
                </thead>
                <tbody>
                  {etat.sessions.map((s) => (
                    <tr key={s.poignee}>
                      <td>{libelleCollaborateur(s)}</td>
                      <td>{libelleRole(s.role)}</td>
                      <td>{s.device_label}</td>
                      <td class="tavrim-centre">{heureActivite(s.derniere_activite_ms)}</td>
                      <td class="tavrim-centre">
                        <button
                          type="button"
                          class="tavrim-bouton tavrim-bouton-danger tavrim-bouton-petit"
                          disabled={occupe}
                          onClick={() => revoquer(s)}
                        >
                          Révoquer cet appareil
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
      {(etat.ecritures_refusees ?? []).length > 0 && (
        <div class="tavrim-ecritures-refusees" data-testid="ecritures-refusees">
          <h4>Écritures d'appareils refusées</h4>
          <p>Inscrites au journal avec leur motif ; elles n'ont pas été appliquées.</p>
          <ul>
            {etat.ecritures_refusees.map((r) => (
              <li key={`${r.horodatage}-${r.cible}`}>
                <time dateTime={r.horodatage}>{new Date(r.horodatage).toLocaleString('fr-FR')}</time> — {libelleRefus(r)}
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

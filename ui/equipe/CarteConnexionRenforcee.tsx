// The Team screen's "Connexion renforcée": whether phones may still log in the plain way (their
// credential hashes sent as they are, which anyone on the Wi-Fi can read and send again) or only by
// challenge. The core keeps the choice (commands connexion_renforcee, regler_connexion_renforcee)
// and hands it to the Wi-Fi host.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { clientCommandes, type Appeler } from '../data/commandes';
import { texteErreur } from '../lib/fichiers';

export interface ProprietesCarteConnexionRenforcee {
  appeler?: Appeler;
  onMessage(texte: string): void;
}

export const EXPLICATION_DEFI =
  "Les téléphones de la maison se connectent par défi\u00a0: l'appareil maître leur envoie un code à usage unique " +
  "et ils répondent par une preuve tirée de leur code PIN et de leur mot de passe, sans jamais les envoyer. " +
  'Une connexion interceptée sur le Wi-Fi ne peut pas être rejouée.';
export const ETAT_ACTIVE =
  'Activée\u00a0: seule la connexion par défi est acceptée. Un téléphone resté sur une ancienne page doit la recharger.';
export const ETAT_DESACTIVEE =
  'Désactivée\u00a0: la connexion simple reste acceptée pour les téléphones qui ne connaissent pas encore le défi ; ' +
  'elle envoie les empreintes du code PIN et du mot de passe telles quelles.';

export function CarteConnexionRenforcee(p: ProprietesCarteConnexionRenforcee) {
  const commande = useMemo(() => clientCommandes(p.appeler), [p.appeler]);
  const [active, setActive] = useState<boolean | null>(null);
  const [occupe, setOccupe] = useState(false);

  useEffect(() => {
    commande.connexion_renforcee<boolean>({}).then(
      (v) => setActive(v === true),
      (e) => p.onMessage(texteErreur(e)),
    );
  }, []);

  const regler = async (voulue: boolean) => {
    setOccupe(true);
    try {
      const r = await commande.regler_connexion_renforcee<{ active: boolean; message: string }>({ active: voulue });
      setActive(r.active === true);
      p.onMessage(r.message);
    } catch (e) {
      p.onMessage(texteErreur(e));
    }
    setOccupe(false);
  };

  return (
    <section class="tavrim-carte" aria-labelledby="titre-connexion-renforcee" data-testid="carte-connexion-renforcee">
      <h3 class="tavrim-carte-titre" id="titre-connexion-renforcee">Connexion renforcée</h3>
      <p>{EXPLICATION_DEFI}</p>
      <label class="tavrim-case">
        <input
          type="checkbox"
          data-testid="case-connexion-renforcee"
          checked={active === true}
          disabled={occupe || active === null}
          onChange={(e) => void regler(e.currentTarget.checked)}
        />
        Connexion renforcée&nbsp;: refuser la connexion simple des téléphones
      </label>
      {active !== null && <p role="status">{active ? ETAT_ACTIVE : ETAT_DESACTIVEE}</p>}
    </section>
  );
}

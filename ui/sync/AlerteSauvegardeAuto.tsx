// The dashboard's line for a daily backup that failed: shown until one succeeds, never hidden.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { clientCommandes, type Appeler } from '../data/commandes';
import { instantAffiche, type EtatSauvegardeAuto } from './SauvegardeAuto';

/** Looked again every minute while the dashboard is open: the program's timer may fail meanwhile. */
const PERIODE_MS = 60_000;

export function AlerteSauvegardeAuto(p: { appeler?: Appeler }) {
  const commande = useMemo(() => clientCommandes(p.appeler), [p.appeler]);
  const [echec, setEchec] = useState<EtatSauvegardeAuto['echec']>(null);
  useEffect(() => {
    let vivant = true;
    const lire = () =>
      commande.etat_sauvegarde_auto<EtatSauvegardeAuto>().then(
        (e) => { if (vivant) setEchec(e.actif ? e.echec : null); },
        () => {},  // a locked session: the Lock screen takes over
      );
    void lire();
    const minuterie = setInterval(lire, PERIODE_MS);
    return () => {
      vivant = false;
      clearInterval(minuterie);
    };
  }, [commande]);
  if (!echec) return null;
  return (
    <div class="tavrim-carte-info tavrim-carte-info-erreur" role="alert" data-testid="alerte-sauvegarde-auto">
      <span>
        <strong>Sauvegarde automatique en échec</strong> ({instantAffiche(echec.instant)})&nbsp;: {echec.message} Vérifiez
        le dossier dans Paramètres.
      </span>
    </div>
  );
}

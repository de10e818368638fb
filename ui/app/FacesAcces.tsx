// The faces shown before the shell: the Set-up assistant while no account exists, the Lock screen
// while this window is locked. A session that opens with a new recovery code shows it (and its "Fiche de
// secours") before the shell.
import { useState } from 'preact/hooks';
import { commande } from '../data/commandes';
import { structureDepuis } from '../lib/montant';
import { Assistant } from '../security/Assistant';
import { EcranVerrouillage } from '../security/EcranVerrouillage';
import { PanneauCodeSecours } from '../security/PanneauCodeSecours';
import { retenirSession, type SessionOuverte } from '../security/session';
import { EnteteReduite } from './Shell';
import type { Session } from './useSession';

function PageAcces({ children }: { children: preact.ComponentChildren }) {
  return (
    <div class="tavrim-shell">
      <EnteteReduite />
      <div class="tavrim-acces-page">{children}</div>
    </div>
  );
}

/**
 * Opens the session, first showing the recovery code when the core drew one. The session is kept at
 * once: the fiche is made with the household's profile, which only an open session reads.
 */
function useOuvertureAvecSecours(session: Session, premierCompte = false) {
  const [aMontrer, setAMontrer] = useState<SessionOuverte | null>(null);
  const ouvrir = async (o: SessionOuverte) => {
    if (!o.code_secours) return session.ouvrir(o, premierCompte);
    retenirSession(o);
    setAMontrer(o);
  };
  const panneau = aMontrer?.code_secours ? (
    <PanneauCodeSecours
      code={aMontrer.code_secours}
      identifiant={aMontrer.compte.identifiant}
      lireStructure={async () => structureDepuis(await commande.lire_structure())}
      onContinuer={() => void session.ouvrir({ session: aMontrer.session, compte: aMontrer.compte }, premierCompte)}
    />
  ) : null;
  return { ouvrir, panneau };
}

export function FaceAssistant({ session }: { session: Session }) {
  const { ouvrir, panneau } = useOuvertureAvecSecours(session, true);
  return (
    <PageAcces>
      {panneau ?? (
        <Assistant
          creerProprietaire={(identifiant, pin, profil) =>
            commande.creer_proprietaire<SessionOuverte>({ identifiant, pin, structure: profil })
          }
          onTermine={(o) => void ouvrir(o)}
        />
      )}
    </PageAcces>
  );
}

export function FaceVerrou({ session }: { session: Session }) {
  const { ouvrir, panneau } = useOuvertureAvecSecours(session);
  return (
    <PageAcces>
      {panneau ?? (
        <EcranVerrouillage
          key={session.comptes.map((c) => c.id).join()}
          comptes={session.comptes}
          raison={session.raisonVerrou}
          deverrouiller={(identifiant, pin) => commande.deverrouiller<SessionOuverte>({ identifiant, pin })}
          recuperer={(code, pin) => commande.recuperer_acces_proprietaire<SessionOuverte>({ code, pin })}
          changerPin={(identifiant, actuel, nouveau) =>
            commande.changer_pin({ identifiant, pin_actuel: actuel, nouveau_pin: nouveau })
          }
          onDeverrouille={ouvrir}
        />
      )}
    </PageAcces>
  );
}

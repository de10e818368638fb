// The faces shown before the shell: the Set-up assistant while no account exists, the Lock screen
// while this window is locked.
import { commande } from '../data/commandes';
import { Assistant } from '../security/Assistant';
import { EcranVerrouillage } from '../security/EcranVerrouillage';
import type { SessionOuverte } from '../security/session';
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

export function FaceAssistant({ session }: { session: Session }) {
  return (
    <PageAcces>
      <Assistant
        creerProprietaire={(identifiant, pin, profil) =>
          commande.creer_proprietaire<SessionOuverte>({ identifiant, pin, structure: profil })
        }
        onTermine={(o) => void session.ouvrir(o, true)}
      />
    </PageAcces>
  );
}

export function FaceVerrou({ session }: { session: Session }) {
  return (
    <PageAcces>
      <EcranVerrouillage
        key={session.comptes.map((c) => c.id).join()}
        comptes={session.comptes}
        raison={session.raisonVerrou}
        deverrouiller={(identifiant, pin) => commande.deverrouiller<SessionOuverte>({ identifiant, pin })}
        onDeverrouille={(o) => session.ouvrir(o)}
      />
    </PageAcces>
  );
}

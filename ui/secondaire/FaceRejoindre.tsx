// The face of a Secondary device while no account is current: the reduced header and the join screen.
import { EnteteReduite } from '../app/Shell';
import type { InfoHote } from './contrat';
import { EcranRejoindre } from './EcranRejoindre';
import type { AccesSecondaire } from './useSecondaire';
import '../security/acces.css';

export function FaceRejoindre({ info, acces }: { info: InfoHote | null; acces: AccesSecondaire }) {
  return (
    <div class="tavrim-shell">
      <EnteteReduite />
      <main class="tavrim-acces-page">
        <EcranRejoindre
          // A new message (a logout, a revocation) starts the screen again: on its login tab with the
          // last identifiant once this device has logged in, else on its invitation tab.
          key={acces.message}
          structureNom={info?.structure_nom}
          invite={info?.inviteParam ?? ''}
          message={acces.message}
          appels={acces.api}
          libelleAppareil={acces.libelleAppareil}
          onConnecte={acces.connecter}
        />
      </main>
    </div>
  );
}

// Home screen: the household's name, the day ("Aujourd'hui"), the record counts and quick access to the five modules.
import { useState } from 'preact/hooks';
import type { DefinitionModule } from '../core/catalogue';
import { Icone } from '../lib/icones';
import { paysParCode, type ProfilStructure } from '../lib/montant';
import type { Permissions } from '../security/permissions';
import { AlerteSauvegardeAuto } from '../sync/AlerteSauvegardeAuto';
import type { Resultat } from '../data/source';
import type { Aujourdhui } from '../jour/aujourdhui';
import { CarteAujourdhui } from '../jour/CarteAujourdhui';
import type { OuvertureModule } from '../workspace/contexte';

export interface ProprietesTableauDeBord {
  structure: ProfilStructure;
  /** Null while the counts are not known yet. */
  compteurs: Record<string, number> | null;
  nomComplet: string;
  libelleRole: string;
  permissions: Permissions;
  /** The modules open to the account: the only ones counted and offered. */
  modules: readonly DefinitionModule[];
  secondaire: boolean;
  /** On a Secondary device: the last exchange with the PC went through. */
  enLigne?: boolean;
  telephone: boolean;
  chargerExemples(): Promise<{ ok: boolean; message: string }>;
  /** The household's day, for the first card. */
  aujourdhui(): Promise<Resultat<Aujourdhui>>;
  onOuvrirModule(id: string, ouverture?: OuvertureModule): void;
  onOuvrirAide(): void;
}

export function TableauDeBord(p: ProprietesTableauDeBord) {
  const [message, setMessage] = useState('');
  const [occupe, setOccupe] = useState(false);
  const pays = paysParCode(p.structure.paysCode);
  const compteurs = p.compteurs ?? {};
  const total = p.modules.reduce((s, m) => s + (compteurs[m.id] ?? 0), 0);

  const charger = async () => {
    setOccupe(true);
    const r = await p.chargerExemples();
    setOccupe(false);
    setMessage(r.message);
  };

  return (
    <section class="tavrim-tableau-de-bord">
      <h2 class="tavrim-titre-ecran">Tableau de bord — {p.structure.nomOrganisme}</h2>
      {p.telephone ? (
        <div class="tavrim-puces">
          <span class="tavrim-puce">
            {pays.nom} · {p.structure.devise}
          </span>
          <span class="tavrim-puce">
            Session&nbsp;: {p.nomComplet} ({p.libelleRole})
          </span>
        </div>
      ) : (
        <p class="tavrim-attenue">
          {pays.nom} · {p.structure.devise} · Session&nbsp;: <strong>{p.nomComplet}</strong> ({p.libelleRole})
        </p>
      )}

      {!p.secondaire && p.permissions.peutGererParametres && <AlerteSauvegardeAuto />}

      <div class="tavrim-actions tavrim-actions-gauche">
        {p.compteurs !== null && total === 0 && !p.secondaire && p.permissions.peutEcrire && (
          <button type="button" class="tavrim-bouton tavrim-bouton-primaire" disabled={occupe} onClick={charger}>
            <Icone nom="ajouter" taille={16} /> Charger des exemples ({p.modules.length} module{p.modules.length > 1 ? 's' : ''})
          </button>
        )}
        <button type="button" class="tavrim-bouton" onClick={p.onOuvrirAide}>
          <Icone nom="aide" taille={16} /> Guide interactif
        </button>
      </div>

      {message && (
        <div class="tavrim-carte-info" role="status">
          <span>{message}</span>
          <button type="button" class="tavrim-bouton" aria-label="Fermer le message" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}

      <CarteAujourdhui lire={p.aujourdhui} version={p.compteurs} structure={p.structure} onOuvrirModule={p.onOuvrirModule} />

      <div class="tavrim-chiffres">
        <div class="tavrim-carte tavrim-chiffre">
          <span>Total enregistrements</span>
          <strong>{total}</strong>
        </div>
        <div class="tavrim-carte tavrim-chiffre">
          <span>Modules intégrés</span>
          <strong>{p.modules.length}</strong>
        </div>
        {p.secondaire && (
          <div class="tavrim-carte tavrim-chiffre" data-testid="carte-mode-collaborateur">
            <span>Mode collaborateur</span>
            <strong class="tavrim-chiffre-texte">{p.enLigne ? 'Wi-Fi synchronisé' : 'Hors ligne'}</strong>
          </div>
        )}
      </div>

      <h3>{p.modules.length === 5 ? 'Accès rapide aux cinq modules' : 'Accès rapide à vos modules'}</h3>
      <div class="tavrim-acces-rapide">
        {p.modules.map((m) => (
          <button type="button" class="tavrim-carte tavrim-acces" onClick={() => p.onOuvrirModule(m.id)}>
            <Icone nom={m.icone} taille={22} />
            <span>{p.telephone ? m.nomCourt : m.nom}</span>
            <span class="tavrim-badge tavrim-badge-gris">{compteurs[m.id] ?? 0}</span>
          </button>
        ))}
      </div>
    </section>
  );
}

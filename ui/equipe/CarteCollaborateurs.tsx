// The Team screen's collaborators: the creation form, the invitation being shown (code, link, message,
// QR code), the verification of a code read out by a collaborator, and the accounts table. Every
// decision is the core's (commands creer_collaborateur, verifier_invitation, ...); messages go to the
// Team screen's message line.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { clientCommandes, type Appeler } from '../data/commandes';
import { Icone } from '../lib/icones';
import { texteErreur } from '../lib/fichiers';
import { libelleRole } from '../security/permissions';
import { messageWhatsAppOuvert, numeroInternational, ouvrirWhatsApp } from '../lib/whatsapp';
import {
  CHOIX_ROLES,
  adresseInterface,
  apresCreation,
  formulaireVide,
  prefixeWhatsApp,
  presentationCompte,
  sixChiffres,
  type Badge,
  type CompteEquipe,
  type FormulaireCollaborateur,
  type InvitationCourante,
} from './equipe';
import { ChoixModules, resumeModules } from './ChoixModules';
import { copierTexte } from './pressePapiers';
// The settings' field grid: two by two from tablet width.
import '../app/parametres/parametres.css';
import './equipe.css';

export interface ProprietesCarteCollaborateurs {
  appeler?: Appeler;
  onMessage(texte: string): void;
  /** Changed by the screen when the accounts or the invitation may have changed elsewhere (Wi-Fi). */
  actualisation?: number;
}

const RAFRAICHISSEMENT_MS = 4000;
const MESSAGE_COPIE_IMPOSSIBLE = 'Copie impossible\u00a0: sélectionnez le texte et copiez-le à la main.';

function Pastille({ badge }: { badge: Badge }) {
  return <span class={`tavrim-badge tavrim-badge-${badge.couleur}`}>{badge.texte}</span>;
}

export function CarteCollaborateurs(p: ProprietesCarteCollaborateurs) {
  const commande = useMemo(() => clientCommandes(p.appeler), [p.appeler]);
  const [formulaire, setFormulaire] = useState<FormulaireCollaborateur>(() => formulaireVide(''));
  const [courante, setCourante] = useState<InvitationCourante | null>(null);
  const [qr, setQr] = useState<string>('');
  const [code, setCode] = useState('');
  const [comptes, setComptes] = useState<CompteEquipe[]>([]);
  const [occupe, setOccupe] = useState(false);
  // The collaborator whose modules are being chosen.
  const [choixModules, setChoixModules] = useState<CompteEquipe | null>(null);
  // The household's dialling code, for an invitation number typed without one.
  const [prefixe, setPrefixe] = useState(() => prefixeWhatsApp(null));

  /** Silent: a failed background refresh leaves the message line alone. */
  const recharger = async (silencieux = false) => {
    try {
      const [liste, invitation] = await Promise.all([
        commande.comptes_equipe<CompteEquipe[]>(),
        commande.invitation_courante<InvitationCourante | null>(),
      ]);
      setComptes(liste);
      setCourante(invitation);
    } catch (e) {
      if (!silencieux) p.onMessage(texteErreur(e));
    }
  };

  // The number field starts with the dialling code of the household's country.
  useEffect(() => {
    const prefixer = (structure: unknown) => {
      const p = prefixeWhatsApp(structure);
      setPrefixe(p);
      setFormulaire((f) => (f.telephone_whatsapp ? f : { ...f, telephone_whatsapp: p }));
    };
    commande.lire_structure().then(prefixer, () => prefixer(null));
  }, []);
  useEffect(() => {
    void recharger();
  }, [p.actualisation]);
  // A phone's first login personalises its account and uses its code on the Wi-Fi host: the table and
  // the invitation follow what the core has taken in since, while the screen is open.
  useEffect(() => {
    const minuterie = window.setInterval(() => void recharger(true), RAFRAICHISSEMENT_MS);
    return () => window.clearInterval(minuterie);
  }, []);

  const lien = courante?.invitation.lien_local ?? '';
  useEffect(() => {
    setQr('');
    if (!lien) return;
    let actuel = true;
    commande.qr_svg<{ svg: string; url: string }>({ texte: lien, taille: 200 }).then(
      (r) => actuel && setQr(r.url),
      (e) => actuel && p.onMessage(texteErreur(e)),
    );
    return () => {
      actuel = false;
    };
  }, [lien]);

  /** Runs one command with the card busy; its answer's message goes to the message line. */
  const executer = async <T extends { message: string }>(appel: () => Promise<T>, suite?: (r: T) => void) => {
    setOccupe(true);
    try {
      const r = await appel();
      suite?.(r);
      p.onMessage(r.message);
      return true;
    } catch (e) {
      p.onMessage(texteErreur(e));
      return false;
    } finally {
      setOccupe(false);
    }
  };

  // To the collaborator's number; without one, WhatsApp asks whom to send it to.
  const envoyerInvitation = (c: InvitationCourante) => {
    const destinataire = {
      nom: c.invitation.nom_complet || c.invitation.identifiant,
      numero: numeroInternational(c.invitation.telephone_whatsapp ?? '', prefixe),
    };
    void ouvrirWhatsApp(c.message_invitation, destinataire);
    p.onMessage(messageWhatsAppOuvert(destinataire));
  };

  const creer = async (e: Event) => {
    e.preventDefault();
    await executer(
      () => commande.creer_collaborateur<{ message: string; courante: InvitationCourante }>({ ...formulaire, adresse_interface: adresseInterface() }),
      (r) => {
        setCourante(r.courante);
        setFormulaire(apresCreation);
      },
    );
    await recharger();
  };

  const verifier = async (e: Event) => {
    e.preventDefault();
    await executer(() => commande.verifier_invitation<{ message: string }>({ code }), () => setCode(''));
    await recharger();
  };

  const agir = async (action: 'inviter' | 'revoquer' | 'reactiver', compte: CompteEquipe) => {
    if (action === 'inviter') {
      await executer(
        () =>
          commande.reinviter_collaborateur<{ message: string; courante: InvitationCourante }>({
            id: compte.id,
            nom_wifi: formulaire.nom_wifi,
            adresse_interface: adresseInterface(),
          }),
        (r) => setCourante(r.courante),
      );
      return;
    }
    const changer = action === 'revoquer' ? commande.revoquer_collaborateur : commande.reactiver_collaborateur;
    await executer(() => changer<{ message: string }>({ id: compte.id }));
    await recharger();
  };

  const reglerModules = async (compte: CompteEquipe, modules: string[]) => {
    const fait = await executer(() => commande.regler_modules_collaborateur<{ message: string }>({ id: compte.id, modules }));
    await recharger();
    return fait;
  };

  const copier = async (texte: string, message: string) => p.onMessage((await copierTexte(texte)) ? message : MESSAGE_COPIE_IMPOSSIBLE);

  const champ = (cle: keyof FormulaireCollaborateur, filtre?: (v: string) => string) => ({
    value: formulaire[cle],
    onInput: (e: Event) => {
      const cible = e.currentTarget as HTMLInputElement;
      const valeur = filtre ? filtre(cible.value) : cible.value;
      if (valeur !== cible.value) cible.value = valeur;
      setFormulaire((f) => ({ ...f, [cle]: valeur }));
    },
  });

  return (
    <div class="tavrim-collaborateurs">
      <h3 class="tavrim-carte-titre">Créer un collaborateur &amp; générer son invitation (15 min)</h3>
      <form class="tavrim-grille-parametres tavrim-formulaire-collaborateur" onSubmit={creer}>
        <label class="tavrim-champ">
          <span class="tavrim-libelle">Nom complet <span class="tavrim-obligatoire">*</span></span>
          <input class="tavrim-saisie" autocomplete="off" {...champ('nom_complet')} />
        </label>
        <label class="tavrim-champ">
          <span class="tavrim-libelle">Identifiant <span class="tavrim-obligatoire">*</span></span>
          <input class="tavrim-saisie" autocomplete="off" autocapitalize="none" spellcheck={false} {...champ('identifiant')} />
        </label>
        <label class="tavrim-champ">
          <span class="tavrim-libelle">Mot de passe <span class="tavrim-obligatoire">*</span></span>
          <input class="tavrim-saisie" type="password" autocomplete="new-password" placeholder="6 caractères min." {...champ('mot_de_passe')} />
        </label>
        <label class="tavrim-champ">
          <span class="tavrim-libelle">PIN (6 chiffres) <span class="tavrim-obligatoire">*</span></span>
          <input class="tavrim-saisie" type="password" inputMode="numeric" maxLength={6} autocomplete="new-password" {...champ('pin', sixChiffres)} />
        </label>
        <label class="tavrim-champ">
          <span class="tavrim-libelle">Rôle</span>
          <select class="tavrim-saisie" value={formulaire.role} onChange={(e) => {
            const role = (e.currentTarget as HTMLSelectElement).value;
            setFormulaire((f) => ({ ...f, role }));
          }}>
            {CHOIX_ROLES.map((r) => (
              <option key={r.valeur} value={r.valeur}>{r.libelle}</option>
            ))}
          </select>
        </label>
        <label class="tavrim-champ">
          <span class="tavrim-libelle">N° WhatsApp</span>
          <input class="tavrim-saisie" type="tel" autocomplete="off" {...champ('telephone_whatsapp')} />
        </label>
        <label class="tavrim-champ">
          <span class="tavrim-libelle">Nom Wi-Fi</span>
          <input class="tavrim-saisie" autocomplete="off" {...champ('nom_wifi')} />
        </label>
        <div class="tavrim-actions tavrim-actions-gauche tavrim-pleine-largeur">
          <button type="submit" class="tavrim-bouton tavrim-bouton-primaire" disabled={occupe}>
            <Icone nom="ajouter" taille={16} /> Créer collaborateur &amp; invitation 15 min
          </button>
        </div>
      </form>

      {courante && (
        <div class="tavrim-invitation" role="group" aria-label={`Invitation ${courante.invitation.code}`}>
          <div class="tavrim-invitation-texte">
            <p>
              Code d'invitation 15 minutes&nbsp;: <strong class="tavrim-code-invitation">{courante.invitation.code}</strong>
            </p>
            <p>
              Lien exact&nbsp;: <span class="tavrim-lien-invitation">{courante.invitation.lien_local}</span>
            </p>
            <pre class="tavrim-message-invitation">{courante.message_invitation}</pre>
            <div class="tavrim-actions tavrim-actions-gauche">
              <button type="button" class="tavrim-bouton" onClick={() => copier(courante.invitation.lien_local, "Lien d'invitation exact copié dans le presse-papiers.")}>
                <Icone nom="copier" taille={16} /> Copier le lien
              </button>
              <button type="button" class="tavrim-bouton" onClick={() => copier(courante.message_invitation, "Message d'invitation copié dans le presse-papiers.")}>
                <Icone nom="copier" taille={16} /> Copier l'invitation
              </button>
              <button type="button" class="tavrim-bouton" onClick={() => envoyerInvitation(courante)}>
                <Icone nom="whatsapp" taille={16} /> Envoyer sur WhatsApp
              </button>
            </div>
          </div>
          <figure class="tavrim-qr-invitation">
            <div class="tavrim-qr-cadre">
              {qr ? <img src={qr} width={176} height={176} alt={`QR Code invitation ${courante.invitation.code}`} /> : <span class="tavrim-qr-attente" />}
            </div>
            <figcaption>Scanner pour rejoindre</figcaption>
          </figure>
        </div>
      )}

      <form class="tavrim-verification-invitation" onSubmit={verifier}>
        <h4>Vérifier un code d'invitation (15 minutes)</h4>
        <div class="tavrim-actions tavrim-actions-gauche">
          <input
            class="tavrim-saisie"
            aria-label="Code d'invitation à vérifier"
            placeholder="Code à 6 chiffres"
            inputMode="numeric"
            maxLength={6}
            autocomplete="off"
            value={code}
            onInput={(e) => {
              const cible = e.currentTarget as HTMLInputElement;
              cible.value = sixChiffres(cible.value);
              setCode(cible.value);
            }}
          />
          <button type="submit" class="tavrim-bouton" disabled={occupe}>
            <Icone nom="valider" taille={16} /> Valider l'invitation
          </button>
        </div>
      </form>

      <div class="tavrim-tableau-cadre">
        <table class="tavrim-tableau tavrim-comptes-equipe">
          <caption class="tavrim-visuellement-cache">Comptes de l'équipe</caption>
          <thead>
            <tr>
              <th scope="col">Identifiant</th>
              <th scope="col">Nom</th>
              <th scope="col">Rôle</th>
              <th scope="col">Modules</th>
              <th scope="col">Premier accès</th>
              <th scope="col">Statut</th>
              <th scope="col">Actions</th>
            </tr>
          </thead>
          <tbody>
            {comptes.map((c) => {
              const vue = presentationCompte(c);
              return (
                <tr key={c.id} data-id={c.id}>
                  <td data-libelle="Identifiant"><bdi>{c.identifiant}</bdi></td>
                  <td data-libelle="Nom"><span>{c.nom_complet}</span></td>
                  <td data-libelle="Rôle"><span>{libelleRole(c.role)}</span></td>
                  <td data-libelle="Modules"><span>{resumeModules(c)}</span></td>
                  <td data-libelle="Premier accès"><span>{vue.premierAcces ? <Pastille badge={vue.premierAcces} /> : '—'}</span></td>
                  <td data-libelle="Statut"><span><Pastille badge={vue.statut} /></span></td>
                  <td data-libelle="Actions" class="tavrim-actions-compte">
                    <span>
                    {vue.maitre
                      ? 'Maître'
                      : vue.actions.map((a) => (
                          <button
                            key={a}
                            type="button"
                            class={`tavrim-bouton tavrim-bouton-petit${a === 'revoquer' ? ' tavrim-bouton-danger' : ''}`}
                            disabled={occupe}
                            aria-label={`${a === 'inviter' ? 'Inviter (15 min)' : a === 'revoquer' ? 'Révoquer' : 'Réactiver'} ${c.identifiant}`}
                            onClick={() => void agir(a, c)}
                          >
                            {a === 'inviter' ? 'Inviter (15 min)' : a === 'revoquer' ? 'Révoquer' : 'Réactiver'}
                          </button>
                        ))}
                    {!vue.maitre && (
                      <button
                        type="button"
                        class="tavrim-bouton tavrim-bouton-petit"
                        disabled={occupe}
                        aria-label={`Modules ${c.identifiant}`}
                        onClick={() => setChoixModules(c)}
                      >
                        Modules
                      </button>
                    )}
                    </span>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {choixModules && (
        <ChoixModules
          identifiant={choixModules.identifiant}
          compte={choixModules}
          occupe={occupe}
          onEnregistrer={(modules) => reglerModules(choixModules, modules)}
          onFermer={() => setChoixModules(null)}
        />
      )}
    </div>
  );
}

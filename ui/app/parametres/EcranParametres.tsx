// The owner's settings: the household's identity on documents, its images, the form display and
// the sample records. Every change of the profile is saved by the core, which journals it.
import type { ComponentChildren, JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { Icone } from '../../lib/icones';
import { PAYS, paysParCode, type ProfilStructure } from '../../lib/montant';
import { lireImage } from '../../lib/imageImportee';
import { BORNES_ECART, BORNES_HAUTEUR, affichageParDefaut, type AffichageFormulaire } from '../../lib/affichage';
import { CarteOrientation } from './CarteOrientation';
import { avecPays, MESSAGE_ENREGISTREMENT, MESSAGE_IMPORT, MESSAGE_MANUSCRIT } from './profil';
import './parametres.css';

export type Resultat = { ok: boolean; message: string };

export interface ProprietesParametres {
  structure: ProfilStructure;
  telephone: boolean;
  affichage: AffichageFormulaire;
  enregistrerStructure(profil: ProfilStructure, message: string): Promise<Resultat>;
  /** Values from the sliders (chosen on purpose) or from the reset (the layout's defaults). */
  onAffichage(valeurs: AffichageFormulaire, personnalise: boolean): void;
  genererExemples(): Promise<Resultat>;
  effacerExemples(): Promise<Resultat>;
  /** The Encrypted backup's buttons, hosted in the display card. */
  sauvegardes?: ComponentChildren;
}

type CleVisuel = 'logo' | 'signature' | 'cachet';
const VISUELS: { cle: CleVisuel; importer: string; cocher: string; image: keyof ProfilStructure; drapeau: keyof ProfilStructure }[] = [
  { cle: 'logo', importer: 'Importer mon logo', cocher: 'Afficher mon logo sur les PDF', image: 'logoDataUrl', drapeau: 'afficherLogo' },
  { cle: 'signature', importer: 'Importer ma signature', cocher: 'Apposer ma signature', image: 'signatureDataUrl', drapeau: 'apposerSignature' },
  { cle: 'cachet', importer: 'Importer mon cachet', cocher: 'Apposer mon cachet', image: 'cachetDataUrl', drapeau: 'apposerCachet' },
];

const ANCRES = [
  ['parametres-identite', 'Identité'],
  ['parametres-visuels', 'Visuels A4'],
  ['parametres-orientation', 'Orientation'],
  ['parametres-affichage', 'Affichage'],
] as const;

export function EcranParametres(p: ProprietesParametres) {
  // Typing changes this copy only; a save hands it to the core and then to the whole shell.
  const [profil, setProfil] = useState<ProfilStructure>(p.structure);
  // A profile replaced from outside the form (a restored backup) becomes the form's starting point.
  useEffect(() => setProfil(p.structure), [p.structure]);
  const [message, setMessage] = useState<Resultat | null>(null);
  const [occupe, setOccupe] = useState(false);
  const fichiers = useRef<Partial<Record<CleVisuel, HTMLInputElement | null>>>({});

  const montrer = (r: Resultat) => setMessage(r);
  const enregistrer = async (suivant: ProfilStructure, texte = MESSAGE_ENREGISTREMENT) => {
    if (!suivant.nomOrganisme.trim()) {
      montrer({ ok: false, message: "Le nom de l'entreprise est obligatoire." });
      return;
    }
    setOccupe(true);
    const r = await p.enregistrerStructure(suivant, texte);
    setOccupe(false);
    if (r.ok) setProfil(suivant);
    montrer(r);
  };
  const action = (f: () => Promise<Resultat>) => async () => {
    setOccupe(true);
    montrer(await f());
    setOccupe(false);
  };

  // Read at once: the update may run after the event's currentTarget is gone.
  const saisie = (cle: keyof ProfilStructure) => (e: JSX.TargetedEvent<HTMLInputElement | HTMLTextAreaElement>) => {
    const valeur = e.currentTarget.value;
    setProfil((avant) => ({ ...avant, [cle]: valeur }));
  };

  const importer = async (v: (typeof VISUELS)[number], e: JSX.TargetedEvent<HTMLInputElement>) => {
    const champ = e.currentTarget;
    const fichier = champ.files?.[0];
    // Emptied at once, so that choosing the same file again is seen as a new choice.
    champ.value = '';
    if (!fichier) return;
    const lu = await lireImage(fichier);
    if (!lu.ok) {
      montrer({ ok: false, message: lu.message });
      return;
    }
    await enregistrer({ ...profil, [v.image]: lu.dataUrl, [v.drapeau]: true }, MESSAGE_IMPORT);
  };

  const unite = p.telephone ? 'dp' : 'px';
  const curseur = (libelle: string, cle: keyof AffichageFormulaire, bornes: { min: number; max: number }) => (
    <label class="tavrim-champ tavrim-curseur">
      <span class="tavrim-libelle">
        {libelle} ({p.affichage[cle]} {unite})
      </span>
      <input
        type="range"
        min={bornes.min}
        max={bornes.max}
        step={1}
        value={p.affichage[cle]}
        onInput={(e) => p.onAffichage({ ...p.affichage, [cle]: Number(e.currentTarget.value) }, true)}
      />
    </label>
  );

  return (
    <div class="tavrim-parametres">
      {p.telephone && (
        <nav class="tavrim-onglets-ancres" aria-label="Sections des paramètres">
          {ANCRES.map(([id, texte]) => (
            // Scrolled to by hand: the address's fragment carries the launch token, not sections.
            <button type="button" onClick={() => document.getElementById(id)?.scrollIntoView({ block: 'start' })}>
              {texte}
            </button>
          ))}
        </nav>
      )}
      {message && (
        <div class={`tavrim-carte-info ${message.ok ? 'tavrim-carte-info-succes' : 'tavrim-carte-info-erreur'}`} role="status">
          <span>{message.message}</span>
          <button type="button" class="tavrim-bouton" onClick={() => setMessage(null)}>
            Fermer
          </button>
        </div>
      )}

      <section class="tavrim-carte" id="parametres-identite">
        <h3 class="tavrim-carte-titre">Identité de votre entreprise et documents A4</h3>
        <div class="tavrim-grille-parametres">
          <label class="tavrim-champ">
            <span class="tavrim-libelle">
              Entreprise <span class="tavrim-obligatoire">*</span>
            </span>
            <input class="tavrim-saisie" required value={profil.nomOrganisme} onInput={saisie('nomOrganisme')} />
          </label>
          <label class="tavrim-champ">
            <span class="tavrim-libelle">Pays &amp; devise</span>
            <select
              class="tavrim-saisie"
              value={paysParCode(profil.paysCode).code}
              onChange={(e) => setProfil((avant) => avecPays(avant, e.currentTarget.value))}
            >
              {PAYS.map((pays) => (
                <option value={pays.code}>
                  {pays.nom} ({pays.indicatif} — {pays.deviseAffichee})
                </option>
              ))}
            </select>
          </label>
          <label class="tavrim-champ">
            <span class="tavrim-libelle">Ville signature</span>
            <input class="tavrim-saisie" value={profil.villeSignature} onInput={saisie('villeSignature')} />
          </label>
          <label class="tavrim-champ">
            <span class="tavrim-libelle">Fonction</span>
            <input class="tavrim-saisie" value={profil.signataireFonction} onInput={saisie('signataireFonction')} />
          </label>
          <label class="tavrim-champ">
            <span class="tavrim-libelle">Signataire</span>
            <input class="tavrim-saisie" value={profil.signataireNom} onInput={saisie('signataireNom')} />
          </label>
          <label class="tavrim-champ tavrim-pleine-largeur">
            <span class="tavrim-libelle">Mentions en-tête A4</span>
            <textarea class="tavrim-saisie" rows={3} value={profil.mentionsDroite} onInput={saisie('mentionsDroite')} />
          </label>
        </div>
        <div class="tavrim-actions tavrim-actions-gauche">
          <button type="button" class="tavrim-bouton tavrim-bouton-primaire" disabled={occupe} onClick={() => enregistrer(profil)}>
            <Icone nom="enregistrer" taille={16} /> Enregistrer l'identité
          </button>
        </div>
      </section>

      <section class="tavrim-carte" id="parametres-visuels">
        <h3 class="tavrim-carte-titre">Logo, signature et cachet client sur vos documents A4 (UNI-17)</h3>
        {VISUELS.map((v) => {
          const image = profil[v.image] as string | undefined;
          return (
            <div class="tavrim-ligne-visuel">
              <input
                ref={(el) => {
                  fichiers.current[v.cle] = el;
                }}
                type="file"
                accept="image/png,image/jpeg,image/webp"
                class="tavrim-visuellement-cache"
                tabIndex={-1}
                aria-label={v.importer}
                onChange={(e) => void importer(v, e)}
              />
              <button type="button" class="tavrim-bouton" disabled={occupe} onClick={() => fichiers.current[v.cle]?.click()}>
                <Icone nom="importer" taille={16} /> {v.importer}
              </button>
              <label class="tavrim-case">
                <input
                  type="checkbox"
                  checked={profil[v.drapeau] === true}
                  disabled={occupe}
                  onChange={(e) => void enregistrer({ ...profil, [v.drapeau]: e.currentTarget.checked })}
                />
                {v.cocher}
              </label>
              {image && <img class="tavrim-apercu-visuel" src={image} alt={`Aperçu\u00a0: ${v.cle}`} height={34} />}
            </div>
          );
        })}
        <div class="tavrim-actions tavrim-actions-gauche">
          <button
            type="button"
            class="tavrim-bouton"
            disabled={occupe}
            onClick={() => enregistrer({ ...profil, apposerSignature: false, apposerCachet: false }, MESSAGE_MANUSCRIT)}
          >
            Retour au manuscrit
          </button>
        </div>
      </section>

      <CarteOrientation onMessage={(texte) => montrer({ ok: true, message: texte })} />

      <section class="tavrim-carte" id="parametres-affichage">
        <h3 class="tavrim-carte-titre">Affichage des formulaires, sauvegardes chiffrées et exemples</h3>
        <div class="tavrim-grille-parametres">
          {curseur('Hauteur', 'hauteurChampPx', BORNES_HAUTEUR)}
          {curseur('Écart libellé', 'espacementLibellePx', BORNES_ECART)}
        </div>
        <div class="tavrim-apercu-affichage">
          <p class="tavrim-attenue">Aperçu immédiat (mémorisé pour votre compte)</p>
          <label class="tavrim-champ">
            <span class="tavrim-libelle">Exemple de libellé</span>
            <input
              class="tavrim-saisie"
              readOnly
              value={
                p.telephone
                  ? 'Saisie 40 dp / 2 dp — compacte et confortable'
                  : 'Saisie confortable 16 px — hauteur et espacement appliqués'
              }
            />
          </label>
        </div>
        <div class="tavrim-actions tavrim-actions-gauche">
          <button type="button" class="tavrim-bouton" onClick={() => p.onAffichage(affichageParDefaut(p.telephone), false)}>
            {p.telephone ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
          </button>
        </div>
        <div class="tavrim-actions tavrim-actions-gauche">
          <button type="button" class="tavrim-bouton" disabled={occupe} onClick={action(p.genererExemples)}>
            <Icone nom="exemples" taille={16} /> Générer des exemples
          </button>
          <button type="button" class="tavrim-bouton tavrim-bouton-danger" disabled={occupe} onClick={action(p.effacerExemples)}>
            <Icone nom="supprimer" taille={16} /> Effacer les exemples
          </button>
        </div>
        {p.sauvegardes}
      </section>
    </div>
  );
}

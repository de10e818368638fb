// The owner's new recovery code, shown once (after set-up, after "Code PIN oublié ?", or at the first
// unlock of a store made before recovery codes): on screen, and saved at once as the A4 "Fiche de
// secours" in the Documents folder, which the A4 viewer can show and print.
import { useEffect, useState } from 'preact/hooks';
import type { ProfilStructure } from '../lib/montant';
import type { RequeteDocument } from '../documents/types';
import { VisualiseurA4Differe } from '../documents/VisualiseurA4Differe';
import './acces.css';

export interface ProprietesCodeSecours {
  code: string;
  identifiant: string;
  lireStructure(): Promise<ProfilStructure>;
  onContinuer(): void;
}

type EtatFiche = { enCours: true } | { enCours: false; ok: boolean; message: string };

export function PanneauCodeSecours(p: ProprietesCodeSecours) {
  const [requete, setRequete] = useState<RequeteDocument | null>(null);
  const [fiche, setFiche] = useState<EtatFiche>({ enCours: true });
  const [apercu, setApercu] = useState(false);

  const enregistrer = async (r: RequeteDocument, ouvrirApres = false) => {
    setFiche({ enCours: true });
    try {
      const { exporterPdf } = await import('../documents/pdf');
      const { nomFichierFicheSecours } = await import('../documents/ficheSecours');
      const resultat = await exporterPdf(r, nomFichierFicheSecours(), ouvrirApres);
      setFiche({ enCours: false, ok: resultat.ok, message: resultat.message });
    } catch (e) {
      setFiche({ enCours: false, ok: false, message: e instanceof Error ? e.message : String(e) });
    }
  };

  useEffect(() => {
    let present = true;
    void (async () => {
      const { requeteFicheSecours } = await import('../documents/ficheSecours');
      const r = requeteFicheSecours(p.code, p.identifiant, await p.lireStructure());
      if (!present) return;
      setRequete(r);
      await enregistrer(r);
    })();
    return () => {
      present = false;
    };
  }, []);

  return (
    <section class="tavrim-carte tavrim-acces-carte tavrim-verrou" aria-labelledby="code-secours-titre">
      <h2 id="code-secours-titre" class="tavrim-acces-titre">
        Votre code de secours
      </h2>
      <p>
        Notez ce code et gardez la fiche de secours à l’abri. Il remplace votre code PIN si vous l’oubliez
        («{'\u00a0'}Code PIN oublié{'\u00a0'}?{'\u00a0'}»). Il ne sera plus jamais affiché.
      </p>
      <p class="tavrim-code-secours-affiche" aria-label={`Code de secours\u00a0: ${p.code.split('').join(' ')}`}>
        {p.code}
      </p>
      <p role="status" class={!fiche.enCours && !fiche.ok ? 'tavrim-acces-erreur' : 'tavrim-attenue'}>
        {fiche.enCours ? 'Enregistrement de la fiche de secours…' : fiche.message}
      </p>
      {requete && (
        <div class="tavrim-actions">
          <button type="button" class="tavrim-bouton" disabled={fiche.enCours} onClick={() => setApercu(true)}>
            Aperçu de la fiche de secours
          </button>
          {!fiche.enCours && !fiche.ok && (
            <button type="button" class="tavrim-bouton" onClick={() => void enregistrer(requete)}>
              Enregistrer à nouveau
            </button>
          )}
        </div>
      )}
      <button type="button" class="tavrim-bouton tavrim-bouton-primaire tavrim-bouton-bloc" disabled={fiche.enCours} onClick={p.onContinuer}>
        J’ai conservé mon code — Continuer
      </button>
      {apercu && requete && (
        <VisualiseurA4Differe
          requete={requete}
          type="fiche"
          nomFichier="fiche-de-secours.pdf"
          onOrientation={(o) => setRequete({ ...requete, orientation: o })}
          onImprimer={async () => (await import('../documents/impression')).imprimerRequete(requete)}
          onEnregistrer={() => enregistrer(requete)}
          onExterne={() => enregistrer(requete, true)}
          onFermer={() => setApercu(false)}
        />
      )}
    </section>
  );
}

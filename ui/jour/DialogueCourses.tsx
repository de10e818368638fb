// "Liste de courses": the list on screen, its A4 preview, the PDF saved in Documents, the WhatsApp text
// (no number: the user picks the contact) and the CSV file. Opened from the dashboard's card and from
// the Provisions tools.
import { useState } from 'preact/hooks';
import { TYPE_MIME_CSV } from '../documents/csv';
import { imprimerRequete } from '../documents/impression';
import { VisualiseurA4Differe } from '../documents/VisualiseurA4Differe';
import { PREFIXE_ERREUR_EXPORT } from '../documents/types';
import { base64DepuisTexte } from '../lib/base64';
import { Dialogue } from '../lib/Dialogue';
import { enregistrerFichier, texteErreur } from '../lib/fichiers';
import { formaterMontant, type ProfilStructure } from '../lib/montant';
import { messageWhatsAppOuvert, ouvrirWhatsApp } from '../lib/whatsapp';
import type { Courses } from './aujourdhui';
import {
  COURSES_VIDE, lignesCourses, nombreArticles, nomFichierCourses, requeteCourses, texteCsvCourses, texteWhatsAppCourses,
  TITRE_COURSES,
} from './courses';

export interface ProprietesDialogueCourses {
  courses: Courses;
  /** The day the list is for, DD/MM/YYYY. */
  date: string;
  structure: ProfilStructure;
  onFermer(): void;
}

export function DialogueCourses(p: ProprietesDialogueCourses) {
  const { courses, structure, date } = p;
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  const [enCours, setEnCours] = useState(false);
  const [apercu, setApercu] = useState(false);
  const requete = requeteCourses(courses, structure, date);
  const vide = nombreArticles(courses) === 0;

  const executer = async (action: () => Promise<{ ok: boolean; message: string }>) => {
    if (enCours) return;
    setEnCours(true);
    try {
      const r = await action();
      setMessage({ texte: r.message, erreur: !r.ok });
    } catch (e) {
      setMessage({ texte: PREFIXE_ERREUR_EXPORT + texteErreur(e), erreur: true });
    } finally {
      setEnCours(false);
    }
  };
  const enregistrerPdf = (ouvrirApres = false) =>
    executer(async () => (await import('../documents/pdf')).exporterPdf(requete, nomFichierCourses(date, 'pdf'), ouvrirApres));
  const enregistrerCsv = () =>
    executer(() => enregistrerFichier(nomFichierCourses(date, 'csv'), TYPE_MIME_CSV, base64DepuisTexte(texteCsvCourses(courses))));
  const envoyer = () =>
    executer(async () => {
      await ouvrirWhatsApp(texteWhatsAppCourses(courses, structure, date), { numero: '' });
      return { ok: true, message: messageWhatsAppOuvert({ numero: '' }) };
    });

  if (apercu) {
    return (
      <VisualiseurA4Differe
        requete={requete}
        type="liste"
        nomFichier={nomFichierCourses(date, 'pdf', 0)}
        message={message?.texte}
        onOrientation={() => undefined}
        onImprimer={() => {
          const r = imprimerRequete(requete);
          setMessage({ texte: r.message, erreur: !r.ok });
        }}
        onEnregistrer={() => enregistrerPdf(false)}
        onExterne={() => enregistrerPdf(true)}
        onPartager={() => void envoyer()}
        genererPdf={async () => (await import('../documents/pdf')).genererPdf(requete)}
        onFermer={() => setApercu(false)}
      />
    );
  }

  return (
    <Dialogue
      titre={`${TITRE_COURSES} — ${date}`}
      classe="tavrim-dialogue-large tavrim-courses"
      onFermer={p.onFermer}
      apresTitre={<button type="button" class="tavrim-bouton" onClick={p.onFermer}>Fermer</button>}
      actions={
        <>
          <button type="button" class="tavrim-bouton" disabled={enCours} onClick={() => setApercu(true)}>Aperçu</button>
          <button type="button" class="tavrim-bouton tavrim-bouton-primaire" disabled={enCours} onClick={() => void enregistrerPdf()}>
            Enregistrer le PDF
          </button>
          <button type="button" class="tavrim-bouton" disabled={enCours} onClick={() => void envoyer()}>Envoyer sur WhatsApp</button>
          <button type="button" class="tavrim-bouton" disabled={enCours} onClick={() => void enregistrerCsv()}>CSV</button>
        </>
      }
    >
      {message && (
        <div class={`tavrim-carte-info${message.erreur ? ' tavrim-carte-info-erreur' : ''}`} role="status">
          <span>{message.texte}</span>
        </div>
      )}
      {vide ? (
        <p>{COURSES_VIDE}</p>
      ) : (
        <ul class="tavrim-courses-lignes">
          {lignesCourses(courses, structure.devise).map(([article, quantite, prix, montant, pour], i) => (
            <li key={i}>
              <strong>{article}</strong>
              <span>{quantite === '—' ? pour : `${quantite} × ${prix} = ${montant}`}</span>
              {quantite !== '—' && pour && <span class="tavrim-attenue">{pour}</span>}
            </li>
          ))}
        </ul>
      )}
      <p class="tavrim-courses-total">
        Total estimé&nbsp;: <strong>{formaterMontant(courses.total, structure.devise)}</strong>
      </p>
    </Dialogue>
  );
}

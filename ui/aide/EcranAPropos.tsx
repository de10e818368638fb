// The About screen: the application's identity, version and purpose, the publisher's contact and
// its signed block. Everything comes from the shared identity and the publisher's pictures. The support
// number is reached only from here, by the explicit "Contacter le support".
import { useState } from 'preact/hooks';
import { IDENTITE_APPLICATION, IDENTITE_EDITEUR } from '../lib/identite';
import { ouvrirWhatsApp } from '../lib/whatsapp';
import { MEDIAS } from '../lib/medias';
import './aide.css';

export function EcranAPropos() {
  const { nom, version, finalite } = IDENTITE_APPLICATION;
  const editeur = IDENTITE_EDITEUR;
  const [ouvert, setOuvert] = useState('');
  const contacter = async () => {
    const r = await ouvrirWhatsApp(`Bonjour, j'ai besoin d'aide avec ${nom} (version ${version}).`, {
      nom: `Assistance officielle ${editeur.marque}`,
      numero: editeur.numeroSupport,
    });
    setOuvert(r.message);
  };
  return (
    <section class="tavrim-carte tavrim-apropos">
      <div class="tavrim-apropos-identite">
        <img class="tavrim-apropos-logo-app" src={MEDIAS.logoApplication.url} alt={MEDIAS.logoApplication.alt} />
        <span class="tavrim-apropos-logo-editeur">
          <img src={MEDIAS.logoEditeur.url} alt={MEDIAS.logoEditeur.alt} />
        </span>
        <div>
          <h3 class="tavrim-carte-titre">À propos — {nom}</h3>
          <p class="tavrim-apropos-version">Version publique {version}</p>
        </div>
      </div>
      <p>{finalite}</p>
      <p class="tavrim-apropos-contact">
        <strong>Version publique&nbsp;:</strong> {version}
        <br />
        <strong>Assistance officielle {editeur.marque} (WhatsApp)&nbsp;:</strong> {editeur.numeroSupport}
        <br />
        <strong>Portail officiel&nbsp;:</strong> {editeur.portail}
      </p>
      <div class="tavrim-actions">
        <button type="button" class="tavrim-bouton" onClick={() => void contacter()}>
          Contacter le support
        </button>
      </div>
      <p class="tavrim-attenue" role="status">
        {ouvert}
      </p>
      <hr class="tavrim-apropos-filet" />
      <BlocEditeur />
    </section>
  );
}

/** The publisher's block: always dark ink on white, like a signed paper, whatever the theme. */
function BlocEditeur() {
  const editeur = IDENTITE_EDITEUR;
  return (
    <div class="tavrim-bloc-editeur">
      <p class="tavrim-bloc-editeur-titre">Éditeur officiel</p>
      <p class="tavrim-bloc-editeur-slogan">{editeur.slogan}</p>
      <div class="tavrim-bloc-editeur-signature">
        <p class="tavrim-bloc-editeur-pour">POUR {editeur.marque}</p>
        <p class="tavrim-bloc-editeur-signataire">{editeur.titreSignataire}</p>
        <div class="tavrim-bloc-editeur-images">
          <img class="tavrim-bloc-editeur-sign" src={MEDIAS.signatureEditeur.url} alt={MEDIAS.signatureEditeur.alt} />
          <img class="tavrim-bloc-editeur-cachet" src={MEDIAS.cachetEditeur.url} alt={MEDIAS.cachetEditeur.alt} />
        </div>
        <div class="tavrim-bloc-editeur-trait" />
        <p class="tavrim-bloc-editeur-nom">{editeur.nomManager}</p>
      </div>
    </div>
  );
}

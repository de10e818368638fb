// The benchmark's page: one login of a Secondary device (PIN hash, then password hash with the
// same salt), timed in the page, with the longest gap between two painted frames meanwhile.
import { hacherIdentifiant } from '../../ui/secondaire/hachage';

const SEL = '7f3a9c0e51d2b4a68e0f1c2d3b4a5968';

async function connexion(webCrypto: boolean) {
  let precedent = performance.now();
  let blocage = 0;
  let enCours = true;
  const image = (maintenant: number) => {
    blocage = Math.max(blocage, maintenant - precedent);
    precedent = maintenant;
    if (enCours) requestAnimationFrame(image);
  };
  requestAnimationFrame(image);
  const debut = performance.now();
  const pin = await hacherIdentifiant('004217', SEL, 600_000, { webCrypto });
  const motDePasse = await hacherIdentifiant('Mot de passe élève', SEL, 600_000, { webCrypto });
  const duree = performance.now() - debut;
  enCours = false;
  return { duree, blocage, pin, motDePasse };
}

Object.assign(window, { connexion, sansWebCrypto: !globalThis.crypto?.subtle });

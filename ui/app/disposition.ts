// Watches the window: phone layout, width class, and the on-screen keyboard.
import { useEffect, useState } from 'preact/hooks';
import { classeLargeur, dispositionTelephone, type Largeur } from './navigation';

const CHAMPS_CLAVIER = 'input:not([type=checkbox]):not([type=radio]):not([type=range]):not([type=file]), textarea, select';

function mesurer() {
  const largeur = window.innerWidth;
  const grossier = typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
  const telephone = dispositionTelephone(largeur, window.innerHeight, grossier);
  return { telephone, largeur: classeLargeur(largeur, telephone) as Largeur };
}

function clavierVisible(): boolean {
  if (window.innerWidth >= 640) return false;
  const vue = window.visualViewport;
  if (vue && vue.height < window.innerHeight * 0.78) return true;
  const actif = document.activeElement;
  return !!actif && actif.matches(CHAMPS_CLAVIER);
}

export function useDisposition() {
  const [mesure, setMesure] = useState(mesurer);
  const [clavierOuvert, setClavierOuvert] = useState(false);

  useEffect(() => {
    const surRedimension = () => {
      setMesure((avant) => {
        const apres = mesurer();
        return avant.telephone === apres.telephone && avant.largeur === apres.largeur ? avant : apres;
      });
      setClavierOuvert(clavierVisible());
    };
    let differe: ReturnType<typeof setTimeout> | undefined;
    const surFocus = () => setClavierOuvert(clavierVisible());
    // Losing the focus is looked at again a moment later: the next field may be taking it.
    const surPerte = () => {
      clearTimeout(differe);
      differe = setTimeout(() => setClavierOuvert(clavierVisible()), 40);
    };
    window.addEventListener('resize', surRedimension);
    window.addEventListener('orientationchange', surRedimension);
    window.visualViewport?.addEventListener('resize', surRedimension);
    document.addEventListener('focusin', surFocus);
    document.addEventListener('focusout', surPerte);
    return () => {
      clearTimeout(differe);
      window.removeEventListener('resize', surRedimension);
      window.removeEventListener('orientationchange', surRedimension);
      window.visualViewport?.removeEventListener('resize', surRedimension);
      document.removeEventListener('focusin', surFocus);
      document.removeEventListener('focusout', surPerte);
    };
  }, []);

  useEffect(() => {
    const racine = document.documentElement;
    racine.classList.toggle('tavrim-apk-phone', mesure.telephone);
    racine.classList.toggle('tavrim-kb-open', clavierOuvert);
  }, [mesure.telephone, clavierOuvert]);

  return { ...mesure, clavierOuvert };
}

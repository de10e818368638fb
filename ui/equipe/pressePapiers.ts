// Copying a text to the clipboard: the asynchronous clipboard where the page may use it, else the
// older copy command on a hidden text area (WebKit windows without clipboard permission).
export async function copierTexte(texte: string): Promise<boolean> {
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(texte);
      return true;
    }
  } catch {
    /* fall back below */
  }
  const zone = document.createElement('textarea');
  zone.value = texte;
  zone.setAttribute('readonly', '');
  zone.style.position = 'fixed';
  zone.style.opacity = '0';
  document.body.appendChild(zone);
  const focusAvant = document.activeElement as HTMLElement | null;
  zone.select();
  let copie = false;
  try {
    copie = document.execCommand('copy');
  } catch {
    copie = false;
  }
  zone.remove();
  focusAvant?.focus();
  return copie;
}

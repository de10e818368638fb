// Certificates and diplomas rendered by the PDF writer and read back with poppler.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { IDENTITE_EDITEUR } from '../lib/identite';
import { exporterTitre } from './exportTitre';
import { demandeCertificat, demandeDiplome, nomFichierTitre, type DemandeTitre, type ImagesTitre } from './titre';

const dossier = mkdtempSync(join(tmpdir(), 'tavrim-titre-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));
const png = (nom: string) =>
  `data:image/png;base64,${readFileSync(join(__dirname, '../../assets/medias/logos', nom)).toString('base64')}`;
const images = async (): Promise<ImagesTitre> => ({
  logo: png('logo-tavrim.png'),
  signature: png('signature-tavrim.png'),
  cachet: png('cachet-tavrim.png'),
});

/** Saves through the download path and reads the file back. */
async function produire(d: DemandeTitre) {
  let octets: Uint8Array | null = null;
  let nom = '';
  vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:x', revokeObjectURL: () => {} }));
  const blob = vi.spyOn(globalThis, 'Blob').mockImplementation(function (parts: BlobPart[], options?: BlobPropertyBag) {
    octets = parts[0] as Uint8Array;
    expect(options?.type).toBe('application/pdf');
    return {} as Blob;
  } as unknown as typeof Blob);
  const clic = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    nom = this.download;
  });
  const r = await exporterTitre(d, images);
  blob.mockRestore();
  clic.mockRestore();
  vi.unstubAllGlobals();
  expect(r.ok).toBe(true);
  const chemin = join(dossier, nom);
  writeFileSync(chemin, octets!);
  return {
    nom,
    pages: Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }))![1]),
    taille: /Page size:\s+([\d.]+ x [\d.]+)/.exec(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }))![1],
    texte: execFileSync('pdftotext', [chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' '),
    images: execFileSync('pdfimages', ['-list', chemin], { encoding: 'utf8' }).trim().split('\n').length - 2,
  };
}

describe('certificate PDF', () => {
  it('a module certificate: one upright A4 page with title, learner, note line, reference, footer and the three pictures', async () => {
    const d = demandeCertificat(
      'module2',
      'Menus et repas',
      { note: 16, reference: 'CERT-DML-MODULE2-0427', dateReussite: '01/12/2026', dateDelivrance: '01/12/2026' },
      'Awa Okemba',
      '05/12/2026',
    );
    const pdf = await produire(d);
    expect(pdf.nom).toBe('Certificat-TAVRIM-CERT-DML-MODULE2-0427.pdf');
    expect(pdf).toMatchObject({ pages: 1, taille: '595.28 x 841.89' });
    expect(pdf.images).toBeGreaterThanOrEqual(3);
    const t = pdf.texte;
    // The text as poppler reads it back: a plain space before each colon.
    for (const attendu of [
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      'Décerné à Awa Okemba',
      'Réf. : CERT-DML-MODULE2-0427',
      'Réussite : 01/12/2026',
      'Délivré le : 01/12/2026',
      `WhatsApp officiel : ${IDENTITE_EDITEUR.numeroSupport}`,
      'a réussi avec succès le module « Menus et repas » de la formation officielle',
      'avec la note vérifiée de 16/20 (seuil requis : 14/20).',
      'Module validé Menus et repas — Note 16/20',
      'Date de réussite / Date de délivrance 01/12/2026 / 01/12/2026',
      'Fait à Brazzaville, le 01/12/2026 POUR TAVRIM Le Manager',
      IDENTITE_EDITEUR.nomManager,
      `TAVRIM — ${IDENTITE_EDITEUR.slogan} · ${IDENTITE_EDITEUR.numeroSupport}`,
      'Réf. CERT-DML-MODULE2-0427 · Page 1 / 1',
    ])
      expect(t).toContain(attendu);
  }, 60_000);

  it('the diploma: its own title, sentence and file name', async () => {
    const pdf = await produire(demandeDiplome('Awa Okemba', '05/12/2026', 'DIPL-DML-0815'));
    expect(pdf.nom).toBe('Diplome-TAVRIM-DIPL-DML-0815.pdf');
    expect(pdf.pages).toBe(1);
    expect(pdf.texte).toContain('DIPLÔME OFFICIEL TAVRIM DE FIN DE FORMATION');
    expect(pdf.texte).toContain(
      "a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier TAVRIM Domelia Pro (v1.0.1).",
    );
    expect(pdf.texte).toContain('Parcours validé Intégralité des 5 modules métier');
    expect(pdf.texte).toContain('Réf. DIPL-DML-0815 · Page 1 / 1');
  }, 60_000);

  it('a certificate opened without stored dates or reference takes today and the bare module reference', () => {
    const d = demandeCertificat('module4', 'Personnel', { note: 20 }, 'Awa', '05/12/2026');
    expect(d).toMatchObject({ dateReussite: '05/12/2026', dateDelivrance: '05/12/2026', reference: 'CERT-DML-MODULE4' });
    expect(nomFichierTitre(d)).toBe('Certificat-TAVRIM-CERT-DML-MODULE4.pdf');
  });

  it('pictures that cannot be read give the export error and save nothing', async () => {
    const clic = vi.spyOn(HTMLAnchorElement.prototype, 'click');
    const r = await exporterTitre(demandeDiplome('Awa', '05/12/2026', 'DIPL-DML-0001'), () =>
      Promise.reject(new Error('image introuvable (/medias/logos/logo-tavrim.png)')),
    );
    expect(r).toEqual({ ok: false, chemin: '', message: 'Erreur export PDF\u00a0: image introuvable (/medias/logos/logo-tavrim.png)' });
    expect(clic).not.toHaveBeenCalled();
    clic.mockRestore();
  });
});

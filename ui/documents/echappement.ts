// Texts from records and the household profile go into HTML pages: never as markup.
const ENTITES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

export function echapperHtml(texte: unknown): string {
  return String(texte ?? '').replace(/[&<>"]/g, (c) => ENTITES[c]);
}

import type { Segment } from './aide';

/** Text made of segments, the bold ones in <strong>. */
export function Segments({ segments }: { segments: readonly Segment[] }) {
  return <>{segments.map((s) => (typeof s === 'string' ? s : <strong>{s.gras}</strong>))}</>;
}

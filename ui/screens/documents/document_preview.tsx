// The documents window's preview: the same rendering as every other preview, painted in pieces
// so that a document of a hundred pages shows its first screen without laying out the rest.
// Only text that wraps is cut: an off-screen piece clips what overflows it, so the visual format
// (lines kept as they are, scrolled sideways) stays one block.
import { useMemo } from "preact/hooks";
import type { RenderedText } from "../../bridge/records";
import { previewPieces } from "./preview_pieces";

// The line height of the theme, to size a piece before it is painted.
const kLineEm = 1.45;

export function DocumentPreview({ rendered }: { rendered: RenderedText }) {
  const rich = rendered.format === "rich" && rendered.html !== null;
  const wraps = rendered.format !== "visual";
  const pieces = useMemo(
    () => (rich || !wraps ? [] : previewPieces(rendered.text)),
    [rich, wraps, rendered.text],
  );
  if (rich) {
    // The HTML is the native renderer's own output, escaped there; its top-level blocks that
    // wrap are the pieces (documents.css).
    return (
      <div
        class="preview preview-rich preview-in-pieces"
        dangerouslySetInnerHTML={{ __html: rendered.html ?? "" }}
      />
    );
  }
  if (!wraps) return <pre class={`preview preview-${rendered.format}`}>{rendered.text}</pre>;
  return (
    <pre class={`preview preview-${rendered.format}`}>
      {pieces.map((piece, index) => (
        <span
          key={index}
          class="preview-piece"
          style={{ containIntrinsicSize: `auto ${(piece.rows * kLineEm).toFixed(2)}em` }}
        >
          {piece.text}
        </span>
      ))}
    </pre>
  );
}

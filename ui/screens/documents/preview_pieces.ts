// A long preview is painted in pieces, so the browser lays out only the pieces on screen (each
// piece skips its layout and paint while off screen). A piece is a run of whole lines; the line
// break between two pieces is the boundary of their blocks, so it is not kept in either text.

export interface PreviewPiece {
  text: string;
  /** Rows the piece takes at about `kRowChars` characters a row, to size it while unpainted. */
  rows: number;
}

const kPieceChars = 4000;
const kRowChars = 100;

export function previewPieces(text: string): PreviewPiece[] {
  const lines = text.split("\n");
  const pieces: PreviewPiece[] = [];
  let start = 0;
  let chars = 0;
  let rows = 0;
  for (let i = 0; i < lines.length; ++i) {
    chars += lines[i].length + 1;
    rows += Math.max(1, Math.ceil(lines[i].length / kRowChars));
    // A piece never ends on an empty line: a block drops its last empty line, the next one keeps
    // a first one.
    if (chars >= kPieceChars && lines[i] !== "" && i + 1 < lines.length) {
      pieces.push({ text: lines.slice(start, i + 1).join("\n"), rows });
      start = i + 1;
      chars = 0;
      rows = 0;
    }
  }
  pieces.push({ text: lines.slice(start).join("\n"), rows });
  return pieces;
}

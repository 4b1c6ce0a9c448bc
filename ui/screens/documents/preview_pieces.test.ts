import { describe, expect, it } from "vitest";
import { previewPieces } from "./preview_pieces";

const line = (n: number) => `Line ${n} `.repeat(30).trim();
const lines = (count: number, make: (n: number) => string = line) =>
  Array.from({ length: count }, (_, n) => make(n));

describe("previewPieces", () => {
  const cases: [string, string][] = [
    ["empty", ""],
    ["one short line", "Three words here"],
    ["one line longer than a piece", "word ".repeat(3000)],
    ["many lines", lines(400).join("\n")],
    ["paragraphs between blank lines", lines(400).join("\n\n")],
    ["runs of blank lines", lines(300, (n) => (n % 7 < 3 ? "" : line(n))).join("\n")],
    ["ends with line breaks", `${lines(200).join("\n")}\n\n`],
    ["starts with line breaks", `\n\n${lines(200).join("\n")}`],
  ];

  it.each(cases)("keeps every character and line break: %s", (_name, text) => {
    const pieces = previewPieces(text);
    // A block boundary stands for the one line break that was cut.
    expect(pieces.map((piece) => piece.text).join("\n")).toBe(text);
    // A block shows no empty last line, so no piece but the last may end with one.
    for (const piece of pieces.slice(0, -1)) {
      expect(piece.text === "" || piece.text.endsWith("\n")).toBe(false);
    }
  });

  it("cuts a long text into pieces of a few thousand characters, sized by their rows", () => {
    const pieces = previewPieces(lines(2000).join("\n"));
    expect(pieces.length).toBeGreaterThan(50);
    for (const piece of pieces.slice(0, -1)) {
      expect(piece.text.length).toBeGreaterThanOrEqual(3900);
      expect(piece.text.length).toBeLessThan(4000 + line(0).length + 10);
      expect(piece.rows).toBe(piece.text.split("\n").length * Math.ceil(line(0).length / 100));
    }
  });
});

import { describe, expect, it } from "vitest";
import {
  documentErrorView,
  documentSummary,
  formatFileSize,
  kindsSentence,
  readingView,
  recognisedPagesNote,
} from "./document_texts";
import type { ReadingProgress } from "../../bridge/records";

describe("sizes and kinds", () => {
  it.each([
    [0, "1 KB"],
    [400, "1 KB"],
    [1536, "2 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [5 * 1048576 + 524288, "5.5 MB"],
    [209715200, "200.0 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it("names the kinds with the last joined by or", () => {
    expect(kindsSentence()).toBe("PDF, Word, PowerPoint, Markdown, Plain text or Rich text");
    expect(kindsSentence(["PDF"])).toBe("PDF");
  });
});

describe("documentErrorView", () => {
  it.each([
    ["unsupported", "Can't read this kind of file"],
    ["legacy_format", "This is an older Office file"],
    ["too_large", "This file is too large"],
    ["empty", "This file is empty"],
    ["damaged", "This file couldn't be opened"],
    ["encrypted", "This PDF is locked"],
    ["no_text", "No text in this document"],
    ["ocr_unavailable", "Text recognition isn't available"],
    ["stopped", "Stopped"],
    ["structure_failed", "Couldn't lay this out"],
  ])("%s reads %s over its message", (code, headline) => {
    expect(
      documentErrorView({ name: "DocumentError", code, message: "The reader's words." }),
    ).toEqual({
      headline,
      sentence: "The reader's words.",
    });
  });

  it.each([
    [
      "another error",
      { name: "Error", code: "damaged", message: "cannot open: disk gone" },
      "cannot open: disk gone",
    ],
    ["an unknown code", { name: "DocumentError", code: "new_code", message: "Odd." }, "Odd."],
    ["no message at all", { message: "" }, "Something went wrong"],
  ])("%s reads Couldn't read this document", (_what, failure, sentence) => {
    expect(documentErrorView(failure)).toEqual({
      headline: "Couldn't read this document",
      sentence,
    });
  });
});

describe("reading view", () => {
  const view = (p: ReadingProgress | null) => {
    const { steps, value } = readingView(p);
    return [steps.map((s) => `${s.state}: ${s.detail}`), value];
  };
  it.each<[string, ReadingProgress | null, [string[], number | null]]>([
    ["before any progress", null, [["current: Opening the file", "next: "], null]],
    [
      "reading without a page count",
      { phase: "reading", done: 0, total: 0, ocrPages: 0 },
      [["current: Opening the file", "next: "], null],
    ],
    [
      "page 2 of 2 being read",
      { phase: "reading", done: 1, total: 2, ocrPages: 0 },
      [["current: Page 2 of 2", "next: "], 50],
    ],
    [
      "the last page read",
      { phase: "reading", done: 2, total: 2, ocrPages: 1 },
      [["current: Page 2 of 2", "next: "], 100],
    ],
    [
      "structuring chunks",
      { phase: "structuring", done: 1, total: 3, ocrPages: 0 },
      [["done: Done", "current: Part 2 of 3"], 33],
    ],
    [
      "a part's model loading",
      { phase: "structuring", done: 1, total: 3, ocrPages: 0, stage: "loading-model" },
      [["done: Done", "current: Part 2 of 3 · Loading the model"], 33],
    ],
    [
      "a part being laid out",
      { phase: "structuring", done: 0, total: 1, ocrPages: 0, stage: "laying-out" },
      [["done: Done", "current: Part 1 of 1 · Laying it out"], 0],
    ],
    [
      "structure from the file",
      { phase: "structuring", done: 0, total: 0, ocrPages: 0 },
      [["done: Done", "current: Taken from the file"], null],
    ],
  ])("%s", (_what, progress, expected) => {
    expect(view(progress)).toEqual(expected);
  });

  it("counts pages read by text recognition", () => {
    expect(recognisedPagesNote(0)).toBeNull();
    expect(recognisedPagesNote(1)).toBe("1 page is an image, read with text recognition.");
    expect(recognisedPagesNote(3)).toBe("3 pages are images, read with text recognition.");
  });
});

describe("documentSummary", () => {
  it.each([
    [
      { format: "pdf", pages: 12, ocrPages: 3 },
      4210,
      "PDF · 12 pages · 3 recognised from images · 4210 words",
    ],
    [{ format: "pdf", pages: 1, ocrPages: 0 }, 1, "PDF · 1 page · 1 word"],
    [{ format: "pptx", pages: 4, ocrPages: 0 }, 90, "PowerPoint · 4 slides · 90 words"],
    [{ format: "docx", pages: 1, ocrPages: 0 }, 300, "Word · 300 words"],
    [null, 7, "7 words"],
  ])("%j with %d words", (source, words, text) => {
    expect(documentSummary(source, words)).toBe(text);
  });
});

// The documents window's wording: the readable kinds, file sizes, the headline of each reading
// failure, the reading steps and the one-line summary of a read document.
import type { DocumentSource, ModelStage, ReadingProgress } from "../../bridge/records";

/** The labels of the readable document kinds, in the order every list of kinds uses. */
export const kDocumentKindLabels = [
  "PDF",
  "Word",
  "PowerPoint",
  "Markdown",
  "Plain text",
  "Rich text",
] as const;

/** What the file chooser accepts. */
export const kDocumentAccept = ".pdf,.docx,.pptx,.md,.markdown,.txt,.text,.rtf";

/** "PDF, Word, PowerPoint, Markdown, Plain text or Rich text". */
export function kindsSentence(labels: readonly string[] = kDocumentKindLabels): string {
  if (labels.length <= 1) return labels.join("");
  return `${labels.slice(0, -1).join(", ")} or ${labels[labels.length - 1]}`;
}

/** Below 1 MiB: whole kilobytes, at least 1; otherwise megabytes with one decimal. */
export function formatFileSize(bytes: number): string {
  if (bytes < 1048576) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

const kHeadlines: Record<string, string> = {
  unsupported: "Can't read this kind of file",
  legacy_format: "This is an older Office file",
  too_large: "This file is too large",
  empty: "This file is empty",
  damaged: "This file couldn't be opened",
  encrypted: "This PDF is locked",
  no_text: "No text in this document",
  ocr_unavailable: "Text recognition isn't available",
  stopped: "Stopped",
  structure_failed: "Couldn't lay this out",
};

/** A failure as the window receives it: a message, and for a DocumentError its code. */
export interface Failure {
  name?: string;
  code?: string;
  message: string;
}

export interface ErrorView {
  headline: string;
  sentence: string;
}

/** The headline of a reading failure by its DocumentError code, with its message under it. */
export function documentErrorView(failure: Failure): ErrorView {
  const headline =
    failure.name === "DocumentError" && failure.code ? kHeadlines[failure.code] : undefined;
  if (headline) return { headline, sentence: failure.message };
  return {
    headline: "Couldn't read this document",
    sentence: failure.message || "Something went wrong",
  };
}

/** What a part's detail adds while its model run is busy. */
const kModelStageTexts: Record<ModelStage, string> = {
  "loading-model": "Loading the model",
  "laying-out": "Laying it out",
};

export interface ReadingStep {
  label: string;
  detail: string;
  state: "current" | "done" | "next";
}

/** The two steps of the reading view and its bar (null: indeterminate). */
export function readingView(progress: ReadingProgress | null): {
  steps: [ReadingStep, ReadingStep];
  value: number | null;
} {
  const structuring = progress?.phase === "structuring";
  let readDetail = "Opening the file";
  if (structuring) readDetail = "Done";
  else if (progress && progress.total > 0) {
    readDetail = `Page ${Math.min(progress.done + 1, progress.total)} of ${progress.total}`;
  }
  let structureDetail = "";
  if (structuring && progress) {
    structureDetail =
      progress.total > 0
        ? `Part ${Math.min(progress.done + 1, progress.total)} of ${progress.total}`
        : "Taken from the file";
    if (progress.stage && progress.done < progress.total) {
      structureDetail += ` · ${kModelStageTexts[progress.stage]}`;
    }
  }
  const value =
    progress && progress.total > 0 ? Math.round((progress.done / progress.total) * 100) : null;
  return {
    steps: [
      { label: "Reading", detail: readDetail, state: structuring ? "done" : "current" },
      {
        label: "Finding headings, lists and tables",
        detail: structureDetail,
        state: structuring ? "current" : "next",
      },
    ],
    value,
  };
}

/** "1 page is an image, …" / "{n} pages are images, …"; null when no page was recognised. */
export function recognisedPagesNote(ocrPages: number): string | null {
  if (ocrPages <= 0) return null;
  return ocrPages === 1
    ? "1 page is an image, read with text recognition."
    : `${ocrPages} pages are images, read with text recognition.`;
}

const kLabelOfKind: Record<string, string> = {
  pdf: "PDF",
  docx: "Word",
  pptx: "PowerPoint",
  md: "Markdown",
  txt: "Plain text",
  rtf: "Rich text",
};

/** "PDF · 12 pages · 3 recognised from images · 4210 words". */
export function documentSummary(source: DocumentSource | null, wordCount: number): string {
  const pieces: string[] = [];
  if (source) {
    const label = kLabelOfKind[source.format];
    if (label) pieces.push(label);
    if (source.format === "pdf" || source.format === "pptx") {
      const unit = source.format === "pdf" ? "page" : "slide";
      pieces.push(`${source.pages} ${unit}${source.pages === 1 ? "" : "s"}`);
    }
    if (source.ocrPages > 0) pieces.push(`${source.ocrPages} recognised from images`);
  }
  pieces.push(`${wordCount} ${wordCount === 1 ? "word" : "words"}`);
  return pieces.join(" · ");
}

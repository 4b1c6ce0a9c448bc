// The shapes of the records that screens receive from the engine commands. The native side owns
// them; a page only reads them.

export type Format = "plain" | "rich" | "markdown" | "visual";

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface BlockLine {
  id: number;
  text: string;
  raw: string;
  box: Box;
}

export interface Block {
  type: string;
  lines: BlockLine[];
  level?: number;
  ordered?: boolean;
  rows?: BlockLine[][];
}

export interface CaptureMeta {
  capturedAt: string;
  wordCount: number;
  lineCount: number;
  blockCount: number;
  [key: string]: unknown;
}

export interface CapturePart {
  blocks: Block[];
  meta: CaptureMeta;
}

export interface CleaningReport {
  cleaners: string[];
  replaced: Record<string, number>;
  terms: number;
  rewritten: number;
  changed: number | null;
}

export interface CleanedVersion {
  cleaners: string[];
  parts: CapturePart[];
  report: CleaningReport;
  at: string;
}

/** A stored capture as `get_capture` gives it, with its derived title and shown text. */
export interface CaptureRecord {
  id: number;
  createdAt: string;
  kind: string;
  format: Format;
  wordCount: number;
  lineCount: number;
  blockCount: number;
  os: string;
  modelId: string;
  modelVersion: string;
  plainText: string;
  parts: CapturePart[];
  pinned: boolean;
  sourceName: string | null;
  cleaned: CleanedVersion | null;
  title: string;
  shownPlainText: string;
  /** The cleaned version's one-line report ("2 details hidden"); empty without one. */
  cleanedSummary: string;
}

export type CopyResult =
  | { copied: true; format: Format; words: number }
  | { copied: false; reason: string; message: string };

export interface RenderedText {
  format: Format;
  text: string;
  html: string | null;
}

export interface Settings {
  captureShortcut: string;
  collectShortcut: string;
  defaultFormat: Format;
  retentionDays: number;
  launchAtLogin: boolean;
  cleaners: string[];
  recognitionLanguages: string[];
  appearance: Appearance;
}

/** An installed language pack of text recognition. */
export interface RecognitionLanguage {
  code: string;
  name: string;
}

/** How the windows look: as the desktop says, or always light or dark. */
export type Appearance = "system" | "light" | "dark";

export interface AppInfo {
  version: string;
  os: string;
}

/** The text of a failure: an error's message, a native message string, or a fallback. */
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === "string") return failure;
  return "Something went wrong";
}

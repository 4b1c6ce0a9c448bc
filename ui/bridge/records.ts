// The records that cross the command channel, as the native side sends them and the screens read
// them. The native side owns them (core/store/record_views.h and the command table); a page only
// reads them.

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
  keepModelLoaded: KeepModelLoaded;
}

/** How long the reading model stays loaded after a run: minutes, until Vantu quits, or never. */
export type KeepModelLoaded = "1m" | "5m" | "30m" | "quit" | "never";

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

/** A row of `list_timeline`: what a list row and the preview's caption show. */
export interface TimelineRow {
  id: number;
  createdAt: string;
  kind: "capture" | "session" | "document" | (string & {});
  pinned: boolean;
  wordCount: number;
  partCount: number;
  sourceName: string | null;
  cleaned: boolean;
  /** The cleaned version's one-line report; empty without one. */
  cleanedSummary: string;
  title: string;
  snippet: string;
}

/** `preview_captures`: the selected captures rendered together. */
export interface Preview {
  text: string;
  html: string | null;
  hasCleaned: boolean;
}

/** The "model-progress" payload. */
export interface ModelProgress {
  received: number;
  total: number;
  phase: "downloading" | "verifying" | "ready";
}

export interface ShortcutConflict {
  action: "capture" | "collect";
  accelerator: string;
  reason: string;
}

/** Whether the desktop lets Vantu register shortcuts, and the commands to bind where it does not. */
export interface ShortcutService {
  available: boolean;
  captureCommand: string;
  collectCommand: string;
}

/** The `source` a document's first part keeps in its meta. */
export interface DocumentSource {
  format: string;
  pages: number;
  ocrPages: number;
}

/** What a model run is busy with: the model loading (it reads the lines too), then its answer. */
export type ModelStage = "loading-model" | "laying-out";

/** What a capture is busy with: its text recognised, then the model's stages. */
export type CaptureStage = "reading" | ModelStage;

/** `ReadingProgress` as the native reading reports it. */
export interface ReadingProgress {
  phase: "reading" | "structuring";
  done: number;
  total: number;
  ocrPages: number;
  /** While a part is structured: what its model run is busy with. */
  stage?: ModelStage;
}

/** What a dropped or chosen file reaches the page as (the event "file-chosen"). */
export interface ChosenFile {
  path: string;
  name: string;
  size: number;
}

export interface DocumentRecord {
  id: number;
  title: string;
  sourceName: string | null;
  wordCount: number;
  /** The first part's source; null for a capture that was not read from a file. */
  source: DocumentSource | null;
  cleaned: { cleaners: string[] } | null;
  cleanedSummary: string;
}

export interface CleaningProgress {
  cleaner: string;
  done: number;
  total: number;
}

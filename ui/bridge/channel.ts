// Every command a page may call and every event that crosses the channel, with their argument,
// result and payload types, so that `invoke`, `startJob`, `listen` and `emit` are checked by
// TypeScript. The native side holds the same names and argument names (its command table and
// app/bridge/events.h); app/bridge/channel_names_test.cpp keeps them equal. A screen that needs a
// new command adds it here and to the native table. The records they carry are in ./records.

import type {
  CleaningProgress,
  ShortcutConflict,
  ShortcutService,
  AppInfo,
  Appearance,
  CapturePart,
  CaptureRecord,
  CopyResult,
  Format,
  RenderedText,
  RecognitionLanguage,
  Settings,
  ChosenFile,
  DocumentRecord,
  ReadingProgress,
  ModelProgress,
  Preview,
  TimelineRow,
} from "./records";

export type Permission = "granted" | "denied" | "not_required";

export interface OcrBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface OcrLineOut {
  text: string;
  box: OcrBox;
  confidence: number | null;
}

export interface SelectionResult {
  lines: OcrLineOut[];
  width: number;
  height: number;
}

export interface ModelStatus {
  state: "ready" | "partial" | "missing";
  id: string;
  version: string;
  size: number;
  error: string | null;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** A document saved from what the window read: the window's view of it and its first preview,
 * in the default format it was saved with. */
export interface SavedDocument {
  capture: DocumentRecord;
  preview: RenderedText;
}

export interface LastRegion {
  x: number;
  y: number;
  w: number;
  h: number;
  viewW: number;
  viewH: number;
}

export interface LastAutoCopy {
  id: number;
  auto: "copied" | "cleaning" | "clipboard" | "error";
  message: string | null;
}

type None = Record<string, never>;

/** Command name to its arguments and result. */
export interface Commands {
  app_info: { args: None; result: AppInfo };
  screen_permission: { args: None; result: Permission };
  open_screen_settings: { args: None; result: null };
  start_capture: { args: { mode: string }; result: null };
  get_screenshot: { args: None; result: Uint8Array };
  capture_selection: {
    args: { x: number; y: number; w: number; h: number; viewWidth: number };
    result: SelectionResult;
  };
  /** The overlay's whole capture once the user lets go: the part in "collect" mode, else the id of
   * the capture saved (and copied unless cleaners will run first). */
  read_selection: {
    args: {
      x: number;
      y: number;
      w: number;
      h: number;
      viewWidth: number;
      viewHeight: number;
      mode: string;
    };
    result: { part: CapturePart } | { captureId: number };
  };
  close_overlay: { args: None; result: null };
  ocr_image: { args: Uint8Array; result: OcrLineOut[] };
  model_status: { args: None; result: ModelStatus };
  download_model: { args: None; result: ModelStatus };
  run_llama: { args: { prompt: string; schema: string; args: string[] }; result: string };
  cancel_job: { args: { jobId: number }; result: boolean };
  open_main: { args: { route: string }; result: null };
  show_panel: { args: { captureId: number; selection: Rect }; result: null };
  open_collect: { args: None; result: null };
  open_documents: { args: None; result: null };
  close_window: { args: { label: string }; result: null };
  move_window: { args: { label: string; x: number; y: number }; result: null };
  start_window_move: { args: { label: string }; result: null };
  resize_window: { args: { label: string; width: number; height: number }; result: null };
  set_shortcuts: { args: { capture: string; collect: string }; result: ShortcutConflict[] };
  pause_shortcuts: { args: None; result: null };
  shortcut_service: { args: None; result: ShortcutService };
  clipboard_write_text: { args: { text: string }; result: null };
  clipboard_write_html: { args: { html: string; altText: string }; result: null };
  autostart_enable: { args: None; result: null };
  autostart_disable: { args: None; result: null };
  autostart_is_enabled: { args: None; result: boolean };
  open_url: { args: { url: string }; result: null };
  set_appearance: { args: { appearance: Appearance }; result: null };
  load_settings: { args: None; result: Settings };
  recognition_languages: { args: None; result: RecognitionLanguage[] };
  save_setting: { args: { key: string; value: unknown }; result: null };
  validate_accelerator: { args: { accelerator: string }; result: string | null };
  read_repeat_region: {
    args: { width: number; height: number };
    result: { region: LastRegion | null; fits: boolean };
  };
  read_last_auto_copy: { args: None; result: LastAutoCopy | null };
  /** Saves the collect session as it is now; answers its id afterwards, null once it is empty. */
  save_session: {
    args: { id: number | null; parts: CapturePart[]; format: Format };
    result: number | null;
  };
  get_capture: { args: { id: number }; result: CaptureRecord | null };
  get_captures: { args: { ids: number[] }; result: CaptureRecord[] };
  list_timeline: {
    args: { search?: string; pinnedOnly?: boolean; limit?: number };
    result: TimelineRow[];
  };
  preview_captures: {
    args: { ids: number[]; format: Format; version?: "cleaned" | "original" };
    result: Preview;
  };
  set_pinned: { args: { id: number; pinned: boolean }; result: boolean };
  delete_capture: { args: { id: number }; result: boolean };
  restore_capture: { args: { record: CaptureRecord }; result: null };
  delete_all_captures: { args: { includePinned: boolean }; result: number };
  count_expired: { args: { days: number }; result: number };
  purge_expired: { args: { days: number }; result: number };
  copy_captures: {
    args: { ids: number[]; format: Format; version?: "cleaned" | "original" };
    result: CopyResult;
  };
  area_views: { args: { parts: CapturePart[] }; result: { title: string; plain: string }[] };
  render_parts: { args: { parts: CapturePart[]; format: Format }; result: RenderedText };
  clean_capture: { args: { id: number; cleaners: string[] }; result: CaptureRecord };
  /** Reads, structures and saves the document; answers what the window shows of it. */
  read_document_file: { args: { path: string }; result: SavedDocument };
}

/** The commands that run as jobs: started with `startJob`, stoppable with `cancel_job`. */
export type JobCommand =
  "download_model" | "run_llama" | "read_selection" | "clean_capture" | "read_document_file";

/** Event name to its payload. */
export interface Events {
  navigate: string;
  "collect-shortcut": null;
  "model-progress": ModelProgress & { jobId: number };
  "collect-region": CapturePart;
  "captures-changed": null;
  "settings-changed": null;
  "cleaning-progress": CleaningProgress & { jobId: number };
  "reading-progress": ReadingProgress & { jobId: number };
  "file-chosen": ChosenFile;
  "appearance-changed": "light" | "dark";
}

export type CommandName = keyof Commands;
export type ArgsOf<K extends CommandName> = Commands[K]["args"];
export type ResultOf<K extends CommandName> = Commands[K]["result"];
export type EventName = keyof Events;

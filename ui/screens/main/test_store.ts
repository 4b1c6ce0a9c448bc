// An in-memory captures store behind a fake bridge, answering the main window's commands the way
// the app does, for screen tests.
import { fakeBridge, type Handler } from "../../testing/fake_bridge";
import type { TimelineRow } from "../../bridge/records";

export interface StoredCapture extends TimelineRow {
  text: string;
}

export function capture(
  id: number,
  createdAt: string,
  text: string,
  more: Partial<StoredCapture> = {},
): StoredCapture {
  return {
    id,
    createdAt,
    kind: "capture",
    pinned: false,
    wordCount: text.split(/\s+/).filter(Boolean).length,
    partCount: 1,
    sourceName: null,
    cleaned: false,
    cleanedSummary: "",
    title: text.split("\n")[0],
    snippet: "",
    text,
    ...more,
  };
}

export const kSettings = {
  captureShortcut: "Control+Shift+G",
  collectShortcut: "Control+Shift+Alt+G",
  defaultFormat: "plain",
  retentionDays: 30,
  launchAtLogin: false,
  cleaners: [],
  recognitionLanguages: ["eng"],
  appearance: "system",
  keepModelLoaded: "5m",
};

export function storeBridge(initial: StoredCapture[], more: Record<string, Handler> = {}) {
  let rows = [...initial];
  const byId = (ids: unknown) =>
    (ids as number[])
      .map((id) => rows.find((row) => row.id === id))
      .filter((row) => row !== undefined);
  const fake = fakeBridge({
    app_info: () => ({ version: "0.1.0", os: "linux" }),
    load_settings: () => kSettings,
    recognition_languages: () => [
      { code: "deu", name: "German" },
      { code: "eng", name: "English" },
    ],
    list_timeline: ({ search, pinnedOnly }) =>
      rows
        .filter((row) => !pinnedOnly || row.pinned)
        .filter((row) =>
          String(search ?? "")
            .split(/\s+/)
            .every((term) => row.text.includes(term)),
        )
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt) || b.id - a.id),
    preview_captures: ({ ids, format }) => ({
      text: `${String(format)}:${byId(ids)
        .map((row) => row.text)
        .join("\n\n")}`,
      html: null,
      hasCleaned: false,
    }),
    get_captures: ({ ids }) => byId(ids),
    delete_capture: ({ id }) => {
      const before = rows.length;
      rows = rows.filter((row) => row.id !== id);
      return rows.length < before;
    },
    restore_capture: ({ record }) => {
      rows.push(record as StoredCapture);
      return null;
    },
    set_pinned: ({ id, pinned }) => {
      rows = rows.map((row) => (row.id === id ? { ...row, pinned: pinned as boolean } : row));
      return true;
    },
    copy_captures: ({ format, ids }) => ({ copied: true, format, words: byId(ids).length }),
    ...more,
  });
  return { ...fake, rows: () => rows };
}

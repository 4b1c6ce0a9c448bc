// What the captures list does to its selection: copy it, delete it (with an undo in the toast)
// and pin or unpin a single capture.
import { useCallback } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { CaptureRecord, Format, TimelineRow } from "../../bridge/records";
import { failureText } from "../common/failures";
import { formatName } from "../common/formats";
import { useToasts } from "../common/toasts";
import type { Version } from "../common/version_switch";
import { selectionAfterDelete } from "./selection";
import type { TimelineRows } from "./timeline_rows";

export interface TimelineActions {
  copy: () => Promise<void>;
  remove: () => Promise<void>;
  togglePin: () => Promise<void>;
}

export function useTimelineActions(
  bridge: Pick<Bridge, "invoke" | "emit">,
  list: TimelineRows,
  selected: { ids: number[]; rows: TimelineRow[] },
  shown: { format: Format; version: Version },
): TimelineActions {
  const { showToast } = useToasts();
  const { ids, load, setSelection } = list;
  const { format, version } = shown;
  const fail = useCallback(
    (failure: unknown) => showToast({ text: failureText(failure), tone: "err" }),
    [showToast],
  );

  const copy = useCallback(async () => {
    if (selected.ids.length === 0) return;
    try {
      const result = await bridge.invoke("copy_captures", { ids: selected.ids, format, version });
      if (!result.copied) return showToast({ text: result.message, tone: "err" });
      const count = selected.ids.length;
      showToast({
        text: `Copied ${count > 1 ? `${count} captures ` : ""}as ${formatName(format)}`,
      });
    } catch (failure) {
      fail(failure);
    }
  }, [bridge, selected.ids, format, version, showToast, fail]);

  const undo = useCallback(
    async (records: CaptureRecord[]) => {
      try {
        for (const record of records) await bridge.invoke("restore_capture", { record });
        await load(records.map((record) => record.id));
        await bridge.emit("captures-changed");
      } catch (failure) {
        fail(failure);
      }
    },
    [bridge, load, fail],
  );

  const remove = useCallback(async () => {
    if (selected.ids.length === 0) return;
    const doomed = selected.ids;
    try {
      const records = await bridge.invoke("get_captures", { ids: doomed });
      for (const id of doomed) await bridge.invoke("delete_capture", { id });
      setSelection(() => selectionAfterDelete(ids, doomed));
      await load();
      await bridge.emit("captures-changed");
      showToast({
        text: doomed.length === 1 ? "Capture deleted" : `${doomed.length} captures deleted`,
        tone: "info",
        action: { label: "Undo", onClick: () => void undo(records) },
      });
    } catch (failure) {
      fail(failure);
      void load();
    }
  }, [bridge, ids, selected.ids, load, setSelection, undo, showToast, fail]);

  const togglePin = useCallback(async () => {
    if (selected.rows.length !== 1) return;
    const [row] = selected.rows;
    try {
      await bridge.invoke("set_pinned", { id: row.id, pinned: !row.pinned });
      await load();
      showToast({
        text: row.pinned ? "Unpinned" : "Pinned. It stays whatever your retention setting.",
      });
    } catch (failure) {
      fail(failure);
    }
  }, [bridge, selected.rows, load, showToast, fail]);

  return { copy, remove, togglePin };
}

// The captures list of the main window: every capture, session and document, newest first and
// grouped by day, searchable and filterable, with a preview of the selection that copies, pins
// and deletes (with an undo). The list and the preview come from the native store in one call
// each; this page only keeps what is selected and shown.
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { Format, Preview } from "../../bridge/records";
import { failureText } from "../common/failures";
import { useAppInfo, useSettings } from "../common/hooks";
import { useToasts } from "../common/toasts";
import type { Version } from "../common/version_switch";
import { clickSelection, inListOrder, type ClickKeys } from "./selection";
import { useTimelineActions } from "./timeline_actions";
import { useTimelineKeys } from "./timeline_keys";
import { TimelineList } from "./timeline_list";
import { EmptyList, TimelineBanners, TimelineHeader } from "./timeline_parts";
import { TimelinePreview } from "./timeline_preview";
import { useTimelineRows } from "./timeline_rows";

export function Timeline({
  bridge,
  banner,
  select,
  onDismissBanner,
}: {
  bridge: Bridge;
  banner: string | null;
  select: number | null;
  onDismissBanner: () => void;
}) {
  const { showToast } = useToasts();
  const list = useTimelineRows(bridge, select);
  const { rows, ids, selection, setSelection, setLoadError } = list;
  const { settings, failure } = useSettings(bridge);
  const os = useAppInfo(bridge)?.os ?? "";
  const [format, setFormat] = useState<Format | null>(null);
  const [version, setVersion] = useState<Version>("cleaned");
  const [preview, setPreview] = useState<Preview | null>(null);
  const listRef = useRef<HTMLDivElement | null>(null);
  const searchRef = useRef<HTMLInputElement | null>(null);
  const shownFormat: Format = format ?? settings?.defaultFormat ?? "plain";

  useEffect(() => {
    if (failure !== null) setLoadError(failure);
  }, [failure, setLoadError]);

  const selectedIds = useMemo(() => inListOrder(ids, selection.ids), [ids, selection]);
  const selectedRows = useMemo(
    () => rows.filter((row) => selectedIds.includes(row.id)),
    [rows, selectedIds],
  );

  useEffect(() => {
    if (selectedIds.length === 0) {
      setPreview(null);
      return;
    }
    let current = true;
    bridge.invoke("preview_captures", { ids: selectedIds, format: shownFormat, version }).then(
      (shown) => current && setPreview(shown),
      (error) => current && setLoadError(failureText(error)),
    );
    return () => {
      current = false;
    };
  }, [bridge, selectedIds, shownFormat, version, rows, setLoadError]);

  const actions = useTimelineActions(
    bridge,
    list,
    { ids: selectedIds, rows: selectedRows },
    { format: shownFormat, version },
  );
  const startCapture = useCallback(() => {
    bridge
      .invoke("start_capture", { mode: "single" })
      .catch((error) => showToast({ text: failureText(error), tone: "err" }));
  }, [bridge, showToast]);
  const pick = useCallback(
    (id: number, keys: ClickKeys) =>
      setSelection((current) => clickSelection(ids, current, id, keys)),
    [ids, setSelection],
  );
  useTimelineKeys({
    ids,
    searchRef,
    listRef,
    setSearch: list.setSearch,
    setSelection,
    copy: () => void actions.copy(),
    remove: () => void actions.remove(),
  });

  return (
    <section class="page timeline" aria-labelledby="timeline-heading">
      <TimelineHeader
        filter={list.filter}
        search={list.search}
        searchRef={searchRef}
        onFilter={list.setFilter}
        onSearch={list.setSearch}
      />
      <TimelineBanners
        banner={banner}
        loadError={list.loadError}
        onDismissBanner={onDismissBanner}
      />
      {list.loaded && rows.length === 0 && !list.loadError ? (
        <EmptyList
          search={list.search}
          filter={list.filter}
          shortcut={settings?.captureShortcut ?? ""}
          os={os}
          onClearSearch={() => list.setSearch("")}
          onShowAll={() => list.setFilter("all")}
          onCapture={startCapture}
        />
      ) : (
        <div class="split">
          <TimelineList
            rows={rows}
            selected={selectedIds}
            now={list.now}
            onPick={pick}
            listRef={listRef}
          />
          <TimelinePreview
            selected={selectedRows}
            preview={preview}
            format={shownFormat}
            version={version}
            os={os}
            now={list.now}
            onFormat={setFormat}
            onVersion={setVersion}
            onCopy={() => void actions.copy()}
            onPin={() => void actions.togglePin()}
            onDelete={() => void actions.remove()}
          />
        </div>
      )}
    </section>
  );
}

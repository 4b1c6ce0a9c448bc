// The captures list of the main window: every capture, session and document, newest first and
// grouped by day, searchable and filterable, with a preview of the selection that copies, pins
// and deletes (with an undo). The list and the preview come from the native store in one call
// each; this page only keeps what is selected and shown.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { formatName } from "../common/formats";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { SegmentedControl } from "../common/segmented_control";
import { StateCard } from "../common/state_card";
import { useToasts } from "../common/toasts";
import { failureText } from "../common/failures";
import type { CaptureRecord, Format, Preview, TimelineRow } from "../../bridge/records";
import type { Version } from "../common/version_switch";
import {
  clickSelection,
  inListOrder,
  keepListed,
  kNoSelection,
  selectAll,
  selectionAfterDelete,
  stepSelection,
  type ClickKeys,
  type Selection,
} from "./selection";
import { TimelineList } from "./timeline_list";
import { TimelinePreview } from "./timeline_preview";

const kListLimit = 500;
const kSearchDelayMs = 120;

type Filter = "all" | "pinned";

/** The capture records a delete took away, kept for its undo. */
type Deleted = CaptureRecord[];

function isTextField(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable)
  );
}

function hasTextSelection(): boolean {
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== "";
}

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
  const [rows, setRows] = useState<TimelineRow[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState<Filter>("all");
  const [selection, setSelection] = useState<Selection>(kNoSelection);
  const [format, setFormat] = useState<Format>("plain");
  const [version, setVersion] = useState<Version>("cleaned");
  const [shortcut, setShortcut] = useState("");
  const [os, setOs] = useState("");
  const [loadError, setLoadError] = useState<string | null>(null);
  const [preview, setPreview] = useState<Preview | null>(null);
  const [now, setNow] = useState(() => new Date());
  const listRef = useRef<HTMLDivElement | null>(null);
  const searchRef = useRef<HTMLInputElement | null>(null);
  const query = useRef({ search, filter });
  query.current = { search, filter };
  const pendingSelect = useRef<number[] | null>(select === null ? null : [select]);

  const ids = useMemo(() => rows.map((row) => row.id), [rows]);

  const load = useCallback(async () => {
    const { search: text, filter: shown } = query.current;
    try {
      const listed = await bridge.invoke("list_timeline", {
        search: text,
        pinnedOnly: shown === "pinned",
        limit: kListLimit,
      });
      if (query.current.search !== text || query.current.filter !== shown) return;
      const listedIds = listed.map((row) => row.id);
      setRows(listed);
      setNow(new Date());
      setLoadError(null);
      setLoaded(true);
      const wanted = pendingSelect.current;
      pendingSelect.current = null;
      setSelection((current) =>
        keepListed(listedIds, wanted ? { ids: wanted, anchor: wanted[0] } : current),
      );
    } catch (error) {
      // The previous list stays; the failure shows as a banner.
      setLoadError(failureText(error));
    }
  }, [bridge]);

  // Start: the default format and capture shortcut, and the os for key caps.
  useEffect(() => {
    bridge.invoke("load_settings").then(
      (settings) => {
        setFormat(settings.defaultFormat);
        setShortcut(settings.captureShortcut);
      },
      (error) => setLoadError(failureText(error)),
    );
    bridge.invoke("app_info").then(
      (info) => setOs(info.os),
      () => {},
    );
  }, [bridge]);

  // A selection asked for by the route (a capture just read, a panel's "Open in Captures").
  useEffect(() => {
    if (select === null) return;
    pendingSelect.current = [select];
    void load();
  }, [select, load]);

  // Typing waits for a pause; clearing the search or changing the filter loads at once. A layout
  // effect, so the pause starts with the keystroke's render rather than after the next frame.
  useLayoutEffect(() => {
    if (search.trim() === "") {
      void load();
      return;
    }
    const timer = setTimeout(() => void load(), kSearchDelayMs);
    return () => clearTimeout(timer);
  }, [search, filter, load]);

  useEffect(() => {
    let stop: (() => void) | null = null;
    let gone = false;
    bridge
      .listen("captures-changed", () => void load())
      .then(
        (unlisten) => (gone ? unlisten() : (stop = unlisten)),
        () => {},
      );
    const onFocus = () => void load();
    window.addEventListener("focus", onFocus);
    return () => {
      gone = true;
      stop?.();
      window.removeEventListener("focus", onFocus);
    };
  }, [bridge, load]);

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
    bridge.invoke("preview_captures", { ids: selectedIds, format, version }).then(
      (shown) => current && setPreview(shown),
      (error) => current && setLoadError(failureText(error)),
    );
    return () => {
      current = false;
    };
  }, [bridge, selectedIds, format, version, rows]);

  const copy = useCallback(async () => {
    if (selectedIds.length === 0) return;
    try {
      const result = await bridge.invoke("copy_captures", {
        ids: selectedIds,
        format,
        version,
      });
      if (!result.copied) {
        showToast({ text: result.message, tone: "err" });
        return;
      }
      const count = selectedIds.length;
      showToast({
        text: `Copied ${count > 1 ? `${count} captures ` : ""}as ${formatName(format)}`,
      });
    } catch (error) {
      showToast({ text: failureText(error), tone: "err" });
    }
  }, [bridge, selectedIds, format, version, showToast]);

  const undo = useCallback(
    async (records: Deleted) => {
      try {
        for (const record of records) await bridge.invoke("restore_capture", { record });
        pendingSelect.current = records.map((record) => record.id);
        await load();
        await bridge.emit("captures-changed");
      } catch (error) {
        showToast({ text: failureText(error), tone: "err" });
      }
    },
    [bridge, load, showToast],
  );

  const remove = useCallback(async () => {
    if (selectedIds.length === 0) return;
    const doomed = selectedIds;
    try {
      const records = await bridge.invoke("get_captures", { ids: doomed });
      for (const id of doomed) await bridge.invoke("delete_capture", { id });
      setSelection(selectionAfterDelete(ids, doomed));
      await load();
      await bridge.emit("captures-changed");
      showToast({
        text: doomed.length === 1 ? "Capture deleted" : `${doomed.length} captures deleted`,
        tone: "info",
        action: { label: "Undo", onClick: () => void undo(records) },
      });
    } catch (error) {
      showToast({ text: failureText(error), tone: "err" });
      void load();
    }
  }, [bridge, ids, selectedIds, load, undo, showToast]);

  const togglePin = useCallback(async () => {
    if (selectedRows.length !== 1) return;
    const [row] = selectedRows;
    try {
      await bridge.invoke("set_pinned", { id: row.id, pinned: !row.pinned });
      await load();
      showToast({
        text: row.pinned ? "Unpinned" : "Pinned. It stays whatever your retention setting.",
      });
    } catch (error) {
      showToast({ text: failureText(error), tone: "err" });
    }
  }, [bridge, selectedRows, load, showToast]);

  const startCapture = useCallback(() => {
    bridge
      .invoke("start_capture", { mode: "single" })
      .catch((error) => showToast({ text: failureText(error), tone: "err" }));
  }, [bridge, showToast]);

  const pick = useCallback(
    (id: number, keys: ClickKeys) =>
      setSelection((current) => clickSelection(ids, current, id, keys)),
    [ids],
  );

  // The page's keys act on what is shown now, not on what was shown when they were bound.
  const keys = useRef({ ids, copy, remove });
  keys.current = { ids, copy, remove };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { ids, copy, remove } = keys.current;
      if (document.querySelector("[role=dialog][aria-modal=true]")) return;
      const command = event.ctrlKey || event.metaKey;
      const key = event.key.toLowerCase();
      if (command && key === "f") {
        event.preventDefault();
        searchRef.current?.focus();
        searchRef.current?.select();
        return;
      }
      if (isTextField(event.target)) {
        if (event.target !== searchRef.current) return;
        if (event.key === "Escape") {
          setSearch("");
          listRef.current?.focus();
        } else if (event.key === "ArrowDown") {
          event.preventDefault();
          listRef.current?.focus();
        }
        return;
      }
      if (event.key === "ArrowUp" || event.key === "ArrowDown") {
        event.preventDefault();
        setSelection((current) => stepSelection(ids, current, event.key === "ArrowUp" ? -1 : 1));
      } else if (command && key === "c" && !hasTextSelection()) {
        event.preventDefault();
        void copy();
      } else if (command && key === "a") {
        event.preventDefault();
        setSelection((current) => selectAll(ids, current));
      } else if (!command && (event.key === "Delete" || event.key === "Backspace")) {
        event.preventDefault();
        void remove();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  return (
    <section class="page timeline" aria-labelledby="timeline-heading">
      <header class="page-header">
        <h1 id="timeline-heading">Captures</h1>
        <div class="header-tools">
          <SegmentedControl
            label="Show"
            behaviour="radio"
            value={filter}
            options={[
              { value: "all", label: "All" },
              { value: "pinned", label: "Pinned" },
            ]}
            onChange={(value) => setFilter(value as Filter)}
          />
          <label class="search-field">
            <Icon name="search" />
            <input
              ref={searchRef}
              type="search"
              placeholder="Search"
              aria-label="Search captured text"
              value={search}
              onInput={(event) => setSearch(event.currentTarget.value)}
            />
          </label>
        </div>
      </header>
      {banner && (
        <div class="banner" role="alert">
          <Icon name="alert" />
          <p>
            <strong>Capture didn't start.</strong> {banner}
          </p>
          <button type="button" class="btn btn-quiet" onClick={onDismissBanner}>
            Dismiss
          </button>
        </div>
      )}
      {loadError && (
        <div class="banner" role="alert">
          <Icon name="alert" />
          <p>{loadError}</p>
        </div>
      )}
      {loaded && rows.length === 0 && !loadError ? (
        <EmptyList
          search={search}
          filter={filter}
          shortcut={shortcut}
          os={os}
          onClearSearch={() => setSearch("")}
          onShowAll={() => setFilter("all")}
          onCapture={startCapture}
        />
      ) : (
        <div class="split">
          <TimelineList
            rows={rows}
            selected={selectedIds}
            now={now}
            onPick={pick}
            listRef={listRef}
          />
          <TimelinePreview
            selected={selectedRows}
            preview={preview}
            format={format}
            version={version}
            os={os}
            now={now}
            onFormat={setFormat}
            onVersion={setVersion}
            onCopy={() => void copy()}
            onPin={() => void togglePin()}
            onDelete={() => void remove()}
          />
        </div>
      )}
    </section>
  );
}

function EmptyList({
  search,
  filter,
  shortcut,
  os,
  onClearSearch,
  onShowAll,
  onCapture,
}: {
  search: string;
  filter: Filter;
  shortcut: string;
  os: string;
  onClearSearch: () => void;
  onShowAll: () => void;
  onCapture: () => void;
}) {
  if (search.trim() !== "") {
    return (
      <StateCard
        icon="search"
        headline="No matches"
        sentence={`Nothing ${filter === "pinned" ? "pinned" : "you've captured"} contains \u201c${search}\u201d.`}
        action={{ label: "Clear search", onClick: onClearSearch }}
      />
    );
  }
  if (filter === "pinned") {
    return (
      <StateCard
        icon="pin"
        headline="Nothing pinned yet"
        sentence="Pin a capture to keep it, whatever your retention setting."
        action={{ label: "Show all", onClick: onShowAll }}
      />
    );
  }
  return (
    <StateCard
      icon="capture"
      headline="Nothing captured yet"
      sentence="Drag over any text on your screen and it'll be on your clipboard, and here."
      action={{ label: "Capture text", onClick: onCapture }}
    >
      {shortcut && (
        <p class="muted shortcut-hint">
          or press <KeyCaps accelerator={shortcut} os={os} />
        </p>
      )}
    </StateCard>
  );
}

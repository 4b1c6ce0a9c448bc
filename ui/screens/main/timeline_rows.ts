// The rows of the captures list as the store lists them for the search and filter: loaded at once,
// after a pause in typing (at once for a cleared search or another filter), whenever captures
// change anywhere and whenever the window gets the focus; and the selection, which keeps to the
// rows listed.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { TimelineRow } from "../../bridge/records";
import { failureText } from "../common/failures";
import { useEvent } from "../common/hooks";
import { keepListed, kNoSelection, type Selection } from "./selection";

const kListLimit = 500;
const kSearchDelayMs = 120;

export type Filter = "all" | "pinned";

export interface TimelineRows {
  rows: TimelineRow[];
  ids: number[];
  loaded: boolean;
  loadError: string | null;
  setLoadError: (error: string | null) => void;
  now: Date;
  search: string;
  setSearch: (search: string) => void;
  filter: Filter;
  setFilter: (filter: Filter) => void;
  selection: Selection;
  setSelection: (update: (current: Selection) => Selection) => void;
  /** Lists again; the captures with these ids are selected afterwards when given. */
  load: (select?: number[]) => Promise<void>;
}

export function useTimelineRows(
  bridge: Pick<Bridge, "invoke" | "listen">,
  select: number | null,
): TimelineRows {
  const [rows, setRows] = useState<TimelineRow[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [now, setNow] = useState(() => new Date());
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState<Filter>("all");
  const [selection, setSelectionState] = useState<Selection>(kNoSelection);
  const query = useRef({ search, filter });
  query.current = { search, filter };
  const pendingSelect = useRef<number[] | null>(select === null ? null : [select]);
  const ids = useMemo(() => rows.map((row) => row.id), [rows]);

  const load = useCallback(
    async (wanted?: number[]) => {
      if (wanted) pendingSelect.current = wanted;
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
        const chosen = pendingSelect.current;
        pendingSelect.current = null;
        setSelectionState((current) =>
          keepListed(listedIds, chosen ? { ids: chosen, anchor: chosen[0] } : current),
        );
      } catch (error) {
        // The previous list stays; the failure shows as a banner.
        setLoadError(failureText(error));
      }
    },
    [bridge],
  );

  // A selection asked for by the route (a capture just read, a panel's "Open in Captures").
  useEffect(() => {
    if (select !== null) void load([select]);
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

  useEvent(bridge, "captures-changed", () => void load());
  useEffect(() => {
    const onFocus = () => void load();
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [load]);

  return {
    rows,
    ids,
    loaded,
    loadError,
    setLoadError,
    now,
    search,
    setSearch,
    filter,
    setFilter,
    selection,
    setSelection: setSelectionState,
    load,
  };
}

// The captures list: one section per day, each row with its title, time, snippet and tags. A
// multi-select list box: the page's keys move the selection, the mouse picks with Shift and
// Control (or Command).
import { memo } from "preact/compat";
import { useEffect, useMemo, useRef } from "preact/hooks";
import { Icon } from "../common/icons";
import { groupByDay, timeOfDay } from "./day_label";
import type { TimelineRow } from "../../bridge/records";
import type { ClickKeys } from "./selection";

export function rowElementId(id: number): string {
  return `capture-${id}`;
}

function Tags({ row }: { row: TimelineRow }) {
  const tags = [];
  if (row.pinned) {
    tags.push(
      <span class="tag" key="pin">
        <Icon name="pin" size={12} /> Pinned
      </span>,
    );
  }
  if (row.kind === "session") {
    tags.push(
      <span class="tag" key="session">
        <Icon name="layers" size={12} /> {row.partCount} areas
      </span>,
    );
  }
  if (row.kind === "document") {
    tags.push(
      <span class="tag" key="document">
        <Icon name="file" size={12} /> Document
      </span>,
    );
  }
  if (row.cleaned) {
    tags.push(
      <span class="tag" key="cleaned">
        <Icon name="wand" size={12} /> Cleaned
      </span>,
    );
  }
  return tags.length ? <span class="tags">{tags}</span> : null;
}

// Redrawn only when the list, the selection or the day changes: typing in the search field
// re-renders the page on every keystroke, and 500 rows are not diffed each time.
export const TimelineList = memo(function TimelineList({
  rows,
  selected,
  now,
  onPick,
  listRef,
}: {
  rows: readonly TimelineRow[];
  selected: readonly number[];
  now: Date;
  onPick: (id: number, keys: ClickKeys) => void;
  listRef: { current: HTMLDivElement | null };
}) {
  const chosen = new Set(selected);
  const last = selected[selected.length - 1];
  const scrolled = useRef<number | null>(null);
  // Grouped once per list, not again for every change of the selection.
  const groups = useMemo(() => groupByDay(rows, now), [rows, now]);

  // The last selected row stays in view when the keys move the selection.
  useEffect(() => {
    if (last === undefined || scrolled.current === last) return;
    scrolled.current = last;
    listRef.current
      ?.querySelector(`#${rowElementId(last)}`)
      ?.scrollIntoView?.({ block: "nearest" });
  }, [last, listRef]);

  return (
    <div
      class="capture-list"
      role="listbox"
      aria-multiselectable="true"
      aria-label="Captures, newest first"
      aria-activedescendant={last === undefined ? undefined : rowElementId(last)}
      tabIndex={0}
      ref={listRef}
    >
      {groups.map((group, index) => (
        <div role="group" aria-labelledby={`day-${index}`} key={group.label}>
          <div class="day-label" id={`day-${index}`} role="presentation">
            {group.label}
          </div>
          {group.items.map((row) => (
            <div
              role="option"
              id={rowElementId(row.id)}
              key={row.id}
              class="capture-row"
              aria-selected={chosen.has(row.id)}
              onMouseDown={(event) => {
                // Shift extends the selection; it must not start selecting text.
                if (event.shiftKey) event.preventDefault();
              }}
              onClick={(event) =>
                onPick(row.id, { range: event.shiftKey, toggle: event.ctrlKey || event.metaKey })
              }
            >
              <div class="row-head">
                <span class="row-title">{row.title}</span>
                <time class="row-time" dateTime={row.createdAt}>
                  {timeOfDay(row.createdAt)}
                </time>
              </div>
              {row.snippet && <div class="row-snippet">{row.snippet}</div>}
              <Tags row={row} />
            </div>
          ))}
        </div>
      ))}
    </div>
  );
});

// The captures list's keys, on the whole page while no dialog is open: Command-F or Control-F
// searches; in the search field Escape clears it and the down arrow goes to the list; elsewhere
// the arrows move the selection, Command-C or Control-C copies it (not over selected text),
// Command-A or Control-A selects all, Delete or Backspace deletes.
import type { RefObject } from "preact";
import { useWindowKeys } from "../common/hooks";
import { selectAll, stepSelection, type Selection } from "./selection";

export interface TimelineKeys {
  ids: number[];
  searchRef: RefObject<HTMLInputElement>;
  listRef: RefObject<HTMLDivElement>;
  setSearch: (search: string) => void;
  setSelection: (update: (current: Selection) => Selection) => void;
  copy: () => void;
  remove: () => void;
}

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

export function useTimelineKeys(keys: TimelineKeys): void {
  // The keys act on what is shown now, not on what was shown when they were bound.
  useWindowKeys((event) => {
    const { ids, searchRef, listRef, setSearch, setSelection, copy, remove } = keys;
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
      copy();
    } else if (command && key === "a") {
      event.preventDefault();
      setSelection((current) => selectAll(ids, current));
    } else if (!command && (event.key === "Delete" || event.key === "Backspace")) {
      event.preventDefault();
      remove();
    }
  });
}

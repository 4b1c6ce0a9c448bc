// The captures list's selection: a set of ids with an anchor for range selection. Whatever order
// captures were picked in, the selected captures are always taken in list order (newest first).

export interface Selection {
  ids: number[];
  anchor: number | null;
}

export const kNoSelection: Selection = { ids: [], anchor: null };

export interface ClickKeys {
  /** Shift held: select the range from the anchor. */
  range: boolean;
  /** Command or Control held: toggle the clicked capture. */
  toggle: boolean;
}

/** The selected ids in list order; ids no longer listed are left out. */
export function inListOrder(list: readonly number[], ids: readonly number[]): number[] {
  const chosen = new Set(ids);
  return list.filter((id) => chosen.has(id));
}

/** The selection after a click on `id` with the given keys. */
export function clickSelection(
  list: readonly number[],
  current: Selection,
  id: number,
  keys: ClickKeys,
): Selection {
  if (keys.range && current.anchor !== null) {
    const from = list.indexOf(current.anchor);
    const to = list.indexOf(id);
    if (from >= 0 && to >= 0) {
      const [first, last] = from <= to ? [from, to] : [to, from];
      return { ids: list.slice(first, last + 1), anchor: current.anchor };
    }
  }
  if (keys.toggle) {
    if (!current.ids.includes(id))
      return { ids: inListOrder(list, [...current.ids, id]), anchor: id };
    // The last selected capture stays: a selection never empties by a toggle.
    if (current.ids.length === 1) return { ids: current.ids, anchor: id };
    return { ids: current.ids.filter((other) => other !== id), anchor: id };
  }
  return { ids: [id], anchor: id };
}

/**
 * The selection after the up (-1) or down (+1) arrow: the neighbour of the last selected capture
 * in list order, stopping at either end; with nothing selected, the first capture.
 */
export function stepSelection(
  list: readonly number[],
  current: Selection,
  step: -1 | 1,
): Selection {
  if (list.length === 0) return kNoSelection;
  const selected = inListOrder(list, current.ids);
  if (selected.length === 0) return { ids: [list[0]], anchor: list[0] };
  const from = list.indexOf(selected[selected.length - 1]);
  const to = Math.min(list.length - 1, Math.max(0, from + step));
  return { ids: [list[to]], anchor: list[to] };
}

/** Every listed capture. */
export function selectAll(list: readonly number[], current: Selection): Selection {
  return { ids: [...list], anchor: current.anchor ?? list[0] ?? null };
}

/** After a reload: the selected ids still listed, or else the first listed capture. */
export function keepListed(list: readonly number[], current: Selection): Selection {
  const kept = inListOrder(list, current.ids);
  if (kept.length > 0) {
    return {
      ids: kept,
      anchor: current.anchor !== null && list.includes(current.anchor) ? current.anchor : kept[0],
    };
  }
  return list.length > 0 ? { ids: [list[0]], anchor: list[0] } : kNoSelection;
}

/**
 * After deleting the selected captures: the capture now standing where the first deleted one was,
 * or the last one when that position is past the end; nothing when the list is empty.
 */
export function selectionAfterDelete(
  listBefore: readonly number[],
  deleted: readonly number[],
): Selection {
  const gone = new Set(deleted);
  const position = listBefore.findIndex((id) => gone.has(id));
  const after = listBefore.filter((id) => !gone.has(id));
  if (after.length === 0) return kNoSelection;
  const id = after[Math.min(Math.max(position, 0), after.length - 1)];
  return { ids: [id], anchor: id };
}

import { describe, expect, it } from "vitest";
import {
  clickSelection,
  inListOrder,
  keepListed,
  selectAll,
  selectionAfterDelete,
  stepSelection,
  type Selection,
} from "./selection";

const list = [50, 40, 30, 20, 10]; // newest first
const plain = { range: false, toggle: false };
const range = { range: true, toggle: false };
const toggle = { range: false, toggle: true };

function clicks(...steps: [number, typeof plain][]): Selection {
  return steps.reduce<Selection>((s, [id, keys]) => clickSelection(list, s, id, keys), {
    ids: [],
    anchor: null,
  });
}

describe("clicking", () => {
  it.each<[string, [number, typeof plain][], Selection]>([
    ["a plain click selects one and anchors", [[30, plain]], { ids: [30], anchor: 30 }],
    [
      "shift-click selects the range downwards",
      [
        [40, plain],
        [20, range],
      ],
      { ids: [40, 30, 20], anchor: 40 },
    ],
    [
      "shift-click selects the range upwards",
      [
        [20, plain],
        [50, range],
      ],
      { ids: [50, 40, 30, 20], anchor: 20 },
    ],
    [
      "a second shift-click keeps the anchor",
      [
        [40, plain],
        [10, range],
        [30, range],
      ],
      { ids: [40, 30], anchor: 40 },
    ],
    ["shift-click without an anchor is a plain click", [[30, range]], { ids: [30], anchor: 30 }],
    [
      "toggling oldest then newest keeps list order",
      [
        [10, plain],
        [50, toggle],
      ],
      { ids: [50, 10], anchor: 50 },
    ],
    [
      "toggling off moves the anchor",
      [
        [10, plain],
        [50, toggle],
        [10, toggle],
      ],
      { ids: [50], anchor: 10 },
    ],
    [
      "the last selected cannot be toggled off",
      [
        [30, plain],
        [30, toggle],
      ],
      { ids: [30], anchor: 30 },
    ],
    [
      "a plain click ends a multiple selection",
      [
        [10, plain],
        [50, toggle],
        [40, plain],
      ],
      { ids: [40], anchor: 40 },
    ],
  ])("%s", (_what, steps, expected) => {
    expect(clicks(...steps)).toEqual(expected);
  });

  it("takes picked captures in list order whatever the order they were picked in", () => {
    expect(inListOrder(list, [10, 50, 30, 99])).toEqual([50, 30, 10]);
  });
});

describe("keys", () => {
  it.each<[string, Selection, -1 | 1, Selection]>([
    ["down from the last selected", { ids: [50, 30], anchor: 50 }, 1, { ids: [20], anchor: 20 }],
    ["up from the last selected", { ids: [50, 30], anchor: 50 }, -1, { ids: [40], anchor: 40 }],
    ["down stops at the end", { ids: [10], anchor: 10 }, 1, { ids: [10], anchor: 10 }],
    ["up stops at the start", { ids: [50], anchor: 50 }, -1, { ids: [50], anchor: 50 }],
    [
      "nothing selected starts at the first",
      { ids: [], anchor: null },
      1,
      { ids: [50], anchor: 50 },
    ],
  ])("%s", (_what, current, step, expected) => {
    expect(stepSelection(list, current, step)).toEqual(expected);
  });

  it("selects all listed captures", () => {
    expect(selectAll(list, { ids: [30], anchor: 30 })).toEqual({ ids: list, anchor: 30 });
  });
});

describe("after a reload or delete", () => {
  it("keeps what is still listed, else the first capture", () => {
    expect(keepListed([40, 30], { ids: [50, 30], anchor: 50 })).toEqual({ ids: [30], anchor: 30 });
    expect(keepListed([40, 20], { ids: [50, 30], anchor: 50 })).toEqual({ ids: [40], anchor: 40 });
    expect(keepListed([], { ids: [50], anchor: 50 })).toEqual({ ids: [], anchor: null });
  });

  it.each<[string, number[], Selection]>([
    ["the capture that moved up into the place", [40, 30], { ids: [20], anchor: 20 }],
    ["the new last one after deleting the last", [10], { ids: [20], anchor: 20 }],
    ["the new last one after deleting the tail", [20, 10], { ids: [30], anchor: 30 }],
    ["nothing when the list empties", [50, 40, 30, 20, 10], { ids: [], anchor: null }],
  ])("selects %s", (_what, deleted, expected) => {
    expect(selectionAfterDelete(list, deleted)).toEqual(expected);
  });
});

// Judging what the X display shows, not what a page believes it drew: an area of the root window
// read pixel by pixel (vantu-e2e-read-display), and the overlay's promise about it checked against
// a picture of the same area taken before the overlay opened: the selection shows the screen as it
// was, everything else the same screen dimmed by the scrim, and nothing is black that was not.
import { readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PNG } from "pngjs";
import { helperDir, run } from "./harness.mjs";

let reads = 0;

/** The pixels of `area` ({x, y, width, height}) as the display shows them, and their PNG bytes. */
export async function readDisplay(area) {
  const file = join(tmpdir(), `vantu-e2e-display-${process.pid}-${reads++}.png`);
  await run(join(helperDir, "vantu-e2e-read-display"), [
    file,
    ...[area.x, area.y, area.width, area.height].map(String),
  ]);
  const bytes = await readFile(file);
  await rm(file, { force: true });
  const { width, height, data } = PNG.sync.read(bytes);
  return { width, height, data, bytes };
}

/** Writes a picture that readDisplay took. */
export const writePicture = (picture, path) => writeFile(path, picture.bytes);

const inside = (r, x, y) => x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
const grown = (r, by) => ({ x: r.x - by, y: r.y - by, width: r.width + 2 * by, height: r.height + 2 * by });

/**
 * What is wrong with `shown` as an overlay over `before` (two pictures of the same area): inside
 * `clear` (the selection, or null) every pixel must equal the one before, within `exact`; every
 * other pixel must be the one before times `dim`, within `near`, except in `skip` (the overlay's own
 * pills, cards, guides and frame). Rectangles are in the pictures' pixels. Answers the counts and
 * the first few faults, each with its place and both colours.
 */
export function judgeOverlay(
  before,
  shown,
  { dim, clear = null, skip = [], elements = [], exact = 1, near = 3 },
) {
  if (before.width !== shown.width || before.height !== shown.height) {
    return { faults: [`the pictures differ in size`], checked: 0, black: 0 };
  }
  const faults = [];
  let wrong = 0;
  let black = 0;
  let checked = 0;
  for (let y = 0; y < shown.height; y += 1) {
    for (let x = 0; x < shown.width; x += 1) {
      if (skip.some((r) => inside(r, x, y))) continue;
      const at = (y * shown.width + x) * 4;
      const was = [before.data[at], before.data[at + 1], before.data[at + 2]];
      const is = [shown.data[at], shown.data[at + 1], shown.data[at + 2]];
      const clearHere = clear && inside(clear, x, y);
      const want = clearHere ? was : was.map((v) => v * dim);
      const tolerance = clearHere ? exact : near;
      checked += 1;
      if (is.every((v) => v === 0) && want.some((v) => v > 8)) black += 1;
      if (is.some((v, i) => Math.abs(v - want[i]) > tolerance)) {
        wrong += 1;
        if (faults.length < 5) {
          faults.push(
            `(${x}, ${y}) ${clearHere ? "in the selection" : "dimmed"}: shows ${is} where ${want.map(Math.round)} belongs`,
          );
        }
      }
    }
  }
  if (wrong > faults.length) faults.push(`… ${wrong} pixels in all`);
  // What the page draws must be on the display too, not the dimmed screen where it belongs.
  for (const element of elements) {
    let plain = 0;
    let all = 0;
    for (let y = Math.max(element.y, 0); y < Math.min(element.y + element.height, shown.height); y += 1) {
      for (let x = Math.max(element.x, 0); x < Math.min(element.x + element.width, shown.width); x += 1) {
        const at = (y * shown.width + x) * 4;
        all += 1;
        if ([0, 1, 2].every((i) => Math.abs(shown.data[at + i] - before.data[at + i] * dim) <= near)) plain += 1;
      }
    }
    if (all === 0 || plain > all * 0.4) {
      faults.push(`${element.name} at (${element.x}, ${element.y}) does not show: ${plain} of ${all} pixels are the dimmed screen`);
    }
  }
  return { faults, checked, black };
}

/**
 * The places on an overlay page that the page draws itself, in display pixels of its window: its
 * pills, guide lines, cards and toasts (with their shadows), and the frame around the selection;
 * and the selection's inside. A page expression for Page.evaluate.
 */
export const kOverlayLayout = `(() => {
  const scale = devicePixelRatio;
  const box = (r, grow) => ({
    x: Math.floor((r.left - grow) * scale),
    y: Math.floor((r.top - grow) * scale),
    width: Math.ceil((r.width + 2 * grow) * scale),
    height: Math.ceil((r.height + 2 * grow) * scale),
  });
  const drawn = [];
  const elements = [];
  for (const [selector, grow] of [[".hint:not(.hint-gone)", 4], [".size-pill", 4], [".guide", 3], [".overlay-card", 40]]) {
    for (const element of document.querySelectorAll(selector)) {
      const r = element.getBoundingClientRect();
      drawn.push(box(r, grow));
      if (selector !== ".guide") elements.push({ name: selector, ...box(r, -2) });
    }
  }
  const selection = document.querySelector(".selection")?.getBoundingClientRect() ?? null;
  return {
    scale,
    working: Boolean(document.querySelector(".selection-working")),
    drawn,
    elements,
    // The frame: a line either side of the edge and the handles, which reach 4 pixels in.
    selection: selection && { outer: box(selection, 6), inner: box(selection, -6) },
  };
})()`;

/**
 * From a page's layout (kOverlayLayout): the selection's inside that must show the screen as it
 * was (none while it is being read: the scan moves over it) and the places to leave out.
 */
export function overlayAreas(layout) {
  const skip = [...layout.drawn];
  const { elements } = layout;
  const selection = layout.selection;
  if (!selection) return { clear: null, skip, elements };
  const { outer, inner } = selection;
  if (layout.working || inner.width <= 0 || inner.height <= 0) {
    return { clear: null, skip: [...skip, outer], elements };
  }
  const below = inner.y + inner.height;
  const right = inner.x + inner.width;
  skip.push(
    { x: outer.x, y: outer.y, width: outer.width, height: inner.y - outer.y },
    { x: outer.x, y: below, width: outer.width, height: outer.y + outer.height - below },
    { x: outer.x, y: inner.y, width: inner.x - outer.x, height: inner.height },
    { x: right, y: inner.y, width: outer.x + outer.width - right, height: inner.height },
  );
  return { clear: inner, skip, elements };
}

/**
 * Resolves once the page has drawn its state: every animation that ends has ended, and two frames
 * have gone by. A page expression for Page.evaluate.
 */
export const kPainted = `(async () => {
  const ending = document.getAnimations().filter((a) => a.effect?.getComputedTiming().iterations !== Infinity);
  await Promise.all(ending.map((a) => a.finished.catch(() => {})));
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  return true;
})()`;

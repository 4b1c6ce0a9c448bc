// The overlay's selection arithmetic: rectangles in overlay pixels, the drag, the keyboard steps
// and where the size pill goes.

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Point {
  x: number;
  y: number;
}

export const kMinimumSide = 8;
export const kKeyStep = 16;
export const kFineKeyStep = 1;

/** The rectangle spanned by the drag's start point and the pointer. */
export function spanned(start: Point, pointer: Point): Rect {
  return {
    x: Math.min(start.x, pointer.x),
    y: Math.min(start.y, pointer.y),
    w: Math.abs(pointer.x - start.x),
    h: Math.abs(pointer.y - start.y),
  };
}

export function isTooSmall(rect: Rect): boolean {
  return rect.w < kMinimumSide || rect.h < kMinimumSide;
}

/** 320 by 200 pixels in the middle of the overlay: where the keys start without a selection. */
export function defaultRect(width: number, height: number): Rect {
  return { x: width / 2 - 160, y: height / 2 - 100, w: 320, h: 200 };
}

export type ArrowKey = "ArrowLeft" | "ArrowRight" | "ArrowUp" | "ArrowDown";

export function isArrowKey(key: string): key is ArrowKey {
  return key === "ArrowLeft" || key === "ArrowRight" || key === "ArrowUp" || key === "ArrowDown";
}

/** An arrow key moves the rectangle; with Shift it resizes it, never below the minimum side. */
export function stepped(rect: Rect, key: ArrowKey, shift: boolean, alt: boolean): Rect {
  const step = alt ? kFineKeyStep : kKeyStep;
  const dx = key === "ArrowLeft" ? -step : key === "ArrowRight" ? step : 0;
  const dy = key === "ArrowUp" ? -step : key === "ArrowDown" ? step : 0;
  if (!shift) return { ...rect, x: rect.x + dx, y: rect.y + dy };
  return {
    ...rect,
    w: Math.max(kMinimumSide, rect.w + dx),
    h: Math.max(kMinimumSide, rect.h + dy),
  };
}

/** "320 × 200": the selection's size in whole pixels. */
export function sizeText(rect: Rect): string {
  return `${Math.round(rect.w)} \u00d7 ${Math.round(rect.h)}`;
}

/**
 * Where the size pill's top edge goes: 12 pixels under the selection when there is room for it
 * above the overlay's bottom edge, else 40 pixels above the selection. Centred on the selection.
 */
export function pillPlace(rect: Rect, overlayHeight: number): { centreX: number; top: number } {
  const bottom = rect.y + rect.h;
  const top = bottom + 40 < overlayHeight ? bottom + 12 : rect.y - 40;
  return { centreX: rect.x + rect.w / 2, top };
}

import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CommandError } from "../../bridge/bridge";
import { mapFailure } from "./capture_flow";
import { Overlay } from "./overlay";
import { defaultRect, pillPlace, stepped, type Rect } from "./selection";
import { fakeBridge, type Answers } from "../../testing/fake_bridge";

const kPart = { blocks: [], meta: { capturedAt: "2026-01-01T00:00:00.000Z", wordCount: 2 } };

function answers(extra: Answers = {}): Answers {
  return {
    app_info: { version: "0.1.0", os: "linux" },
    model_status: { state: "ready", id: "m", version: "1" },
    read_selection: ({ mode }) => (mode === "collect" ? { part: kPart } : { captureId: 9 }),
    show_panel: null,
    close_overlay: null,
    start_capture: null,
    open_main: null,
    read_repeat_region: { region: null, fits: false },
    ...extra,
  };
}

// jsdom has no pointer events; a mouse event with a pointer id serves the overlay's handlers.
if (!("PointerEvent" in window)) {
  class PointerEventShim extends MouseEvent {
    pointerId: number;
    constructor(type: string, init: PointerEventInit = {}) {
      super(type, init);
      this.pointerId = init.pointerId ?? 1;
    }
  }
  Object.assign(window, { PointerEvent: PointerEventShim });
}
// Preact picks lower-case event names only for handlers the element knows as properties.
for (const name of ["onpointerdown", "onpointermove", "onpointerup", "onpointerleave"]) {
  if (!(name in HTMLElement.prototype)) {
    Object.defineProperty(HTMLElement.prototype, name, { value: null, writable: true });
  }
}

beforeEach(() => {
  Object.assign(window, { innerWidth: 1440, innerHeight: 900 });
});
afterEach(cleanup);

async function mount(mode: string, extra?: Answers, denied = false, reason: string | null = null) {
  const fake = fakeBridge(answers(extra));
  render(<Overlay mode={mode} denied={denied} deniedReason={reason} bridge={fake.bridge} />);
  return fake;
}

function drag(from: [number, number], to: [number, number]) {
  const page = screen.getByRole("application");
  fireEvent.pointerDown(page, { button: 0, clientX: from[0], clientY: from[1], pointerId: 1 });
  fireEvent.pointerMove(page, { clientX: to[0], clientY: to[1], pointerId: 1 });
  fireEvent.pointerUp(page, { clientX: to[0], clientY: to[1], pointerId: 1 });
}

async function selectReady(hint = "Drag over the text you want") {
  await screen.findByText(hint);
}

describe("selection arithmetic", () => {
  const r = (x: number, y: number, w: number, h: number): Rect => ({ x, y, w, h });
  it.each([
    ["ArrowRight", false, false, r(116, 20, 10, 40)],
    ["ArrowUp", false, true, r(100, 19, 10, 40)],
    ["ArrowLeft", true, false, r(100, 20, 8, 40)],
    ["ArrowDown", true, true, r(100, 20, 10, 41)],
    ["ArrowUp", true, false, r(100, 20, 10, 24)],
  ] as const)("%s (shift %s, alt %s)", (key, shift, alt, expected) => {
    expect(stepped(r(100, 20, 10, 40), key, shift, alt)).toEqual(expected);
  });

  it("starts keys from a centred 320 by 200 rectangle; the pill goes under or above", () => {
    expect(defaultRect(1440, 900)).toEqual(r(560, 350, 320, 200));
    expect(pillPlace(r(100, 100, 200, 100), 900)).toEqual({ centreX: 200, top: 212 });
    expect(pillPlace(r(100, 800, 200, 60), 900)).toEqual({ centreX: 200, top: 760 });
  });
});

describe("overlay", () => {
  it("reads a drag in one call, then hands the capture over to the panel", async () => {
    const fake = await mount("single");
    await selectReady();
    drag([300, 200], [100, 100]);
    await waitFor(() => expect(fake.names()).toContain("show_panel"));
    expect(fake.names()).toEqual([
      "app_info",
      "model_status",
      "read_selection",
      "emit:captures-changed",
      "show_panel",
    ]);
    const rect = { x: 100, y: 100, w: 200, h: 100 };
    expect(fake.argsOf("read_selection")).toEqual([
      { ...rect, viewWidth: 1440, viewHeight: 900, mode: "single" },
    ]);
    expect(fake.argsOf("show_panel")).toEqual([{ captureId: 9, selection: rect }]);
  });

  it("in collect mode sends the part to the collect window only, then closes", async () => {
    const fake = await mount("collect");
    await selectReady("Drag over an area to add it to the session");
    drag([10, 10], [200, 100]);
    await waitFor(() => expect(fake.names()).toContain("close_overlay"));
    expect(fake.argsOf("read_selection")[0]).toMatchObject({ mode: "collect" });
    expect(fake.names()).not.toContain("show_panel");
    expect(fake.names()).not.toContain("emit:captures-changed");
    expect(fake.argsOf("emit_to:collect:collect-region")).toEqual([{ payload: kPart }]);
  });

  it("refuses a too-small area without asking the app, and says so", async () => {
    const fake = await mount("single");
    await selectReady();
    drag([10, 10], [17, 310]);
    expect(await screen.findByText("That area is too small. Drag a bit wider.")).toBeTruthy();
    expect(fake.names()).toEqual(["app_info", "model_status"]);
  });

  it("moves and resizes with the keys from the default rectangle, and Enter reads it", async () => {
    const fake = await mount("single");
    await selectReady();
    fireEvent.keyDown(window, { key: "ArrowRight" });
    fireEvent.keyDown(window, { key: "ArrowDown", shiftKey: true, altKey: true });
    expect(screen.getByText("320 \u00d7 201")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Enter" });
    await waitFor(() => expect(fake.names()).toContain("read_selection"));
    expect(fake.argsOf("read_selection")).toEqual([
      { x: 576, y: 350, w: 320, h: 201, viewWidth: 1440, viewHeight: 900, mode: "single" },
    ]);
  });

  it.each([
    [{ region: { x: 1, y: 2, w: 300, h: 100 }, fits: true }, null],
    [
      { region: { x: 1, y: 2, w: 300, h: 100 }, fits: false },
      "This display is a different size, so drag the area again.",
    ],
    [{ region: null, fits: false }, "No earlier area yet. Drag one now."],
  ])("repeat mode with %j", async (last, note) => {
    const fake = await mount("repeat", { read_repeat_region: last });
    if (note) {
      expect(await screen.findByText(note)).toBeTruthy();
      expect(fake.names()).not.toContain("read_selection");
    } else {
      await waitFor(() => expect(fake.names()).toContain("show_panel"));
      expect(fake.argsOf("read_selection")).toEqual([
        { x: 1, y: 2, w: 300, h: 100, viewWidth: 1440, viewHeight: 900, mode: "repeat" },
      ]);
    }
    expect(fake.argsOf("read_repeat_region")).toEqual([{ width: 1440, height: 900 }]);
  });

  it.each([
    [
      new CommandError("NoTextError", "no_text", "No text found in this selection"),
      "No text found here",
      /sharper\. Nothing was copied\.$/,
    ],
    [
      new CommandError(
        "StructureFailedError",
        "structure_failed",
        "Couldn't structure this capture. Nothing was copied.",
      ),
      "Couldn't lay this out",
      /twice in a row/,
    ],
    [
      "cannot crop: the screenshot is gone",
      "Couldn't read this area",
      /^cannot crop: the screenshot is gone$/,
    ],
    // A message is shown as it is, whatever it says: only a code picks another text.
    ["No text found in this selection", "Couldn't read this area", /^No text found in/],
  ])("shows %j as %s, and Try again restarts the capture", async (failure, headline, sentence) => {
    const fake = await mount("repeat", {
      read_repeat_region: { region: { x: 1, y: 2, w: 300, h: 100 }, fits: true },
      read_selection: () => Promise.reject(failure),
    });
    expect(await screen.findByText(headline)).toBeTruthy();
    expect(mapFailure(failure).sentence).toMatch(sentence);
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await waitFor(() => expect(fake.argsOf("start_capture")).toEqual([{ mode: "single" }]));
  });

  it("shows the model card and the platform's own permission card", async () => {
    const fake = await mount("single", { model_status: { state: "missing" } });
    expect(await screen.findByText("One more step")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Set it up" }));
    await waitFor(() => expect(fake.names()).toContain("close_overlay"));
    expect(fake.argsOf("open_main")).toEqual([{ route: "welcome" }]);
    cleanup();

    const refused = await mount("collect", {}, true);
    expect(await screen.findByText("Allow Screen Capture")).toBeTruthy();
    expect(screen.getByText(/stays on this computer\.$/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await waitFor(() => expect(refused.argsOf("start_capture")).toEqual([{ mode: "collect" }]));
    cleanup();
    await mount("single", {}, true, "unavailable");
    expect(await screen.findByText("No Screen Capture Here")).toBeTruthy();
    expect(screen.getByText(/Install xdg-desktop-portal/)).toBeTruthy();
    cleanup();
    await mount("single", { app_info: { version: "0.1.0", os: "macos" } }, true);
    expect(await screen.findByText("Allow Screen Recording")).toBeTruthy();
  });

  it("closes on Escape in every state, once", async () => {
    const fake = await mount("single", { model_status: () => Promise.reject("cannot read") });
    expect(await screen.findByText("Couldn't see the screen")).toBeTruthy();
    act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    expect(fake.argsOf("close_overlay")).toHaveLength(1);
  });
});

// show_panel places the result panel beside the selection on the overlay's display (or under or
// over it when neither side has room), replaces an open panel and closes the overlay; checked on
// both displays of a two-display desktop.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { App, waitFor } from "./harness.mjs";

// Two displays of 1440 x 900 (see CMakeLists.txt): the second starts at x 1440.
const kCases = [
  { pointer: [700, 450], selection: { x: 100, y: 300, w: 200, h: 30 }, at: [316, 300] },
  { pointer: [700, 450], selection: { x: 1000, y: 600, w: 300, h: 30 }, at: [564, 344] },
  { pointer: [2100, 450], selection: { x: 100, y: 300, w: 200, h: 30 }, at: [1440 + 316, 300] },
  // As wide as the display: under the selection, or with no room under or over it, at the right.
  { pointer: [2100, 450], selection: { x: 0, y: 5, w: 1440, h: 30 }, at: [1440 + 16, 51] },
  { pointer: [2100, 450], selection: { x: 0, y: 300, w: 1440, h: 300 }, at: [1440 + 1004, 300] },
];

describe("result panel placement", () => {
  let app;
  let main;
  before(async () => {
    app = await App.start();
    await app.trayIcon();
    // The calls come from the main window: the overlay's own page goes away with the overlay.
    main = await app.openMainPage();
  });
  after(async () => {
    main?.close();
    await app?.stop();
  });

  it("puts the panel beside the selection on the overlay's display", async () => {
    let captureId = 40;
    for (const { pointer, selection, at } of kCases) {
      captureId += 1;
      const overlayWindow = await app.openOverlay(...pointer);
      assert.deepEqual(await main.call("show_panel", { captureId, selection }), { ok: true, value: null });
      const panel = await app.window("Vantu result");
      const where = `selection ${JSON.stringify(selection)} on the display at x ${overlayWindow.x}`;
      assert.deepEqual([panel.x, panel.y, panel.width, panel.height], [...at, 420, 540], where);
      await waitFor("the overlay to close", async () =>
        (await app.visibleWindows()).every((w) => w.name !== "Vantu capture"),
      );
      const page = await app.page(new RegExp(`#/panel\\?id=${captureId}$`));
      try {
        // No capture has that id here: the panel says so in its own card.
        await waitFor("the panel's card", async () =>
          (await page.evaluate("document.body.innerText")).includes("This capture isn't available"),
        );
      } finally {
        page.close();
      }
    }
  });
});

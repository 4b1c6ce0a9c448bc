// Capturing: the shortcut photographs the display under the pointer and covers exactly that display
// with the overlay; the page gets the screenshot as PNG bytes; a selection over known text comes
// back as its recognised lines, and the crop file made for the recognition is gone afterwards.
import assert from "node:assert/strict";
import { readdir, stat } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { App, showText } from "./harness.mjs";

const kLines = ["Quarterly report summary", "Revenue grew twelve percent"];
const kText = { x: 120, y: 160, width: 1000, height: 260 };

// Loads the page's screenshot address as the page's bridge does (XMLHttpRequest: this engine
// refuses fetch on the app's scheme). An expression for Page.evaluate.
const kLoadScreenshot = `new Promise((resolve, reject) => {
  const request = new XMLHttpRequest();
  request.open("GET", "screenshot.png");
  request.responseType = "blob";
  request.onload = () => resolve({
    status: request.status,
    type: request.getResponseHeader("content-type"),
    blob: request.response,
  });
  request.onerror = () => reject(new Error("the screenshot request failed"));
  request.send();
})`;

describe("capture", () => {
  let app;
  let hideText;
  before(async () => {
    hideText = await showText(kText.x, kText.y, kText.width, kText.height, kLines);
    app = await App.start();
    await app.trayIcon();
  });
  after(async () => {
    await app?.stop();
    hideText?.();
  });

  it("covers the display under the pointer, replacing an open overlay", async () => {
    const cases = [
      { pointer: [2000, 450], display: { x: 1440, y: 0, width: 1440, height: 900 } },
      { pointer: [300, 450], display: { x: 0, y: 0, width: 1440, height: 900 } },
    ];
    for (const { pointer, display } of cases) {
      const overlay = await app.openOverlay(...pointer);
      const { x, y, width, height } = overlay;
      assert.deepEqual({ x, y, width, height }, display, `pointer at ${pointer}`);
      const overlays = (await app.visibleWindows()).filter((w) => w.name === "Vantu capture");
      assert.equal(overlays.length, 1);
    }
  });

  it("answers get_screenshot with the PNG of that display, as often as asked", async () => {
    const page = await app.page(/#\/overlay\?mode=single$/);
    try {
      const shots = await page.evaluate(`Promise.all([1, 2].map(async () => {
        const { status, type, blob } = await ${kLoadScreenshot};
        const bytes = new Uint8Array(await blob.arrayBuffer());
        const view = new DataView(bytes.buffer);
        const bitmap = await createImageBitmap(blob);
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        const pixel = (x, y) => Array.from(context.getImageData(x, y, 1, 1).data);
        return {
          status,
          type,
          signature: Array.from(bytes.slice(0, 8)),
          size: [view.getUint32(16), view.getUint32(20)],
          page: pixel(${kText.x + kText.width - 10}, ${kText.y + kText.height - 10}),
          desktop: pixel(1400, 880),
        };
      }))`);
      for (const shot of shots) {
        assert.deepEqual(shot, {
          status: 200,
          type: "image/png",
          signature: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a],
          size: [1440, 900],
          page: [255, 255, 255, 255],
          desktop: [0, 0, 0, 255],
        });
      }
    } finally {
      page.close();
    }
  });

  it("reads the selected text, removes the crop file, and consumes the screenshot", async () => {
    const page = await app.page(/#\/overlay\?mode=single$/);
    try {
      await page.keepChannel();
      const selection = { x: kText.x, y: kText.y, w: kText.width, h: kText.height, viewWidth: 1440 };
      const answer = await page.call("capture_selection", selection);
      assert.equal(answer.ok, true, answer.message);
      const { lines, width, height } = answer.value;
      assert.deepEqual([width, height], [kText.width, kText.height]);
      assert.deepEqual(
        lines.map((line) => line.text.trim().replace(/\s+/g, " ")),
        kLines,
      );
      for (const { box } of lines) {
        for (const v of [box.x, box.y, box.w, box.h]) assert.ok(v >= 0 && v <= 1, JSON.stringify(box));
      }

      // The crop's scratch file is gone, and its directory is the user's alone.
      const captures = join(app.dirs.cache, "app.vantu", "captures");
      assert.equal((await stat(captures)).mode & 0o777, 0o700);
      assert.deepEqual(await readdir(captures), []);

      assert.deepEqual(await page.call("capture_selection", { x: 0, y: 0, w: 100, h: 100, viewWidth: 1440 }), {
        ok: false,
        message: "No screenshot is held",
      });
      assert.deepEqual(
        await page.evaluate(`${kLoadScreenshot}.then(async (r) => [r.type, await r.blob.text()])`),
        ["text/plain; charset=utf-8", "No screenshot is held"],
      );
    } finally {
      page.close();
    }
  });
});

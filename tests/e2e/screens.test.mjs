// The capture screens in the real app: a capture from the shortcut to the clipboard and the
// panel, the overlay's other states, and a collect session; every state is checked with axe-core,
// and the panel's and the collect window's are written as PNGs (light and dark, 1x and 2x) for
// people to look at. The overlay's pictures are of the display itself (overlay_display.test.mjs).
import assert from "node:assert/strict";
import { readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { App, drag, key, moveMouse, run, showText, waitFor } from "./harness.mjs";
import { checkAccessibility, look } from "./looks.mjs";

const kLines = ["Quarterly report", "Revenue grew twelve percent this quarter."];
const kText = { x: 120, y: 160, width: 900, height: 260 };


const clipboard = (target) =>
  run("xclip", ["-selection", "clipboard", "-o", ...(target ? ["-t", target] : [])]);

async function bodyText(page) {
  return page.evaluate("document.body.innerText");
}

async function waitText(page, text, what = text) {
  return waitFor(`the page to show "${what}"`, async () => (await bodyText(page)).includes(text));
}

// A page shot of the overlay would show its transparent page alone, not what a person sees over the
// frozen screen; its pictures are taken from the display by overlay_display.test.mjs.
const lookOverlay = checkAccessibility;

async function overlayPage(app, pointer) {
  await app.openOverlay(...pointer);
  return app.page(/#\/overlay\?mode=/);
}

describe("capture screens", () => {
  let app;
  let hideText;
  before(async () => {
    hideText = await showText(kText.x, kText.y, kText.width, kText.height, kLines);
    app = await App.start({ model: true });
    await app.trayIcon();
  });
  after(async () => {
    await app?.stop();
    hideText?.();
  });

  it("captures from the shortcut to the clipboard and shows the panel beside the selection", async () => {
    const overlay = await overlayPage(app, [700, 600]);
    await waitText(overlay, "Drag over the text you want");
    await moveMouse(1100, 600);
    await lookOverlay(overlay, "overlay-select");
    await drag([kText.x + 4, kText.y + 4], [kText.x + 880, kText.y + 200]);
    const panelWindow = await app.window("Vantu result");
    assert.ok(panelWindow.x >= kText.x + 700 || panelWindow.x + panelWindow.width <= kText.x);
    const text = await waitFor("the clipboard to hold the text", async () => {
      const copied = await clipboard();
      return copied.includes("Revenue grew") ? copied : null;
    });
    assert.match(text, /Quarterly report/);
    overlay.close();

    const panel = await app.page(/#\/panel\?id=/);
    await waitText(panel, "Copied as plain text");
    await look(panel, "panel");
    // Keyboard focus must show: Tab to the format tabs.
    await key("Tab");
    await key("Tab");
    await key("Tab");
    await look(panel, "panel-focus");
    // Another format from the panel: Rich puts HTML with a plain alternative on the clipboard.
    await panel.evaluate(`document.querySelector('[role=tab]:nth-child(3)').click()`);
    await waitText(panel, "Copy rich text");
    await panel.evaluate(`document.querySelector('.window-footer .btn-primary').click()`);
    await waitText(panel, "Copied as rich text");
    const targets = await clipboard("TARGETS");
    assert.match(targets, /text\/html/);
    assert.match(targets, /text\/plain|UTF8_STRING/);
    assert.match(await clipboard("text/html"), /Revenue grew/);
    await look(panel, "panel-rich");
    await panel.evaluate(`document.querySelector('.clean-button').click()`);
    await look(panel, "panel-clean-popover");
    await key("Escape");
    await key("Escape");
    await waitFor("the panel to close", async () =>
      (await app.visibleWindows()).every((w) => w.name !== "Vantu result"),
    );
    panel.close();
  });

  it("puts the panel under a selection as wide as the display, never over it", async () => {
    const overlay = await overlayPage(app, [700, 600]);
    await waitText(overlay, "Drag over the text you want");
    // Room below it: 164 + 130 + 16 + 540 stays inside 900 less 16.
    const selection = { x: 4, y: kText.y + 4, width: 1432, height: 130 };
    await drag([selection.x, selection.y], [selection.x + selection.width, selection.y + selection.height]);
    const panel = await app.window("Vantu result");
    assert.ok(
      panel.y >= selection.y + selection.height,
      `the panel at ${JSON.stringify(panel)} covers the selection ${JSON.stringify(selection)}`,
    );
    overlay.close();
    // Escape reaches the panel once its page is up, which a busy machine delays.
    const panelPage = await app.page(/#\/panel\?id=/);
    await waitText(panelPage, "Copied as");
    panelPage.close();
    await key("Escape");
    await waitFor("the panel to close", async () =>
      (await app.visibleWindows()).every((w) => w.name !== "Vantu result"),
    );
  });

  it("shows the too-small note, and leaves on Escape", async () => {
    const overlay = await overlayPage(app, [700, 600]);
    await waitText(overlay, "Drag over the text you want");
    await drag([1200, 700], [1204, 760]);
    await waitText(overlay, "That area is too small. Drag a bit wider.");
    await lookOverlay(overlay, "overlay-too-small");
    await key("Right");
    await key("shift+Down");
    await waitText(overlay, "320 \u00d7 216");
    await lookOverlay(overlay, "overlay-keyboard-selection");
    await key("Escape");
    await waitFor("the overlay to close", async () =>
      (await app.visibleWindows()).every((w) => w.name !== "Vantu capture"),
    );
    overlay.close();
  });

  it("says when a blank area holds no text", async () => {
    const overlay = await overlayPage(app, [700, 600]);
    await waitText(overlay, "Drag over the text you want");
    await drag([1100, 500], [1400, 800]);
    await waitText(overlay, "No text found here");
    await lookOverlay(overlay, "overlay-no-text");
    await key("Escape");
    overlay.close();
  });

  it("shows the no-model card when the model is missing", async () => {
    const models = join(app.dirs.data, "app.vantu/models");
    const marker = (await run("sh", ["-c", `ls ${models}/*.verified`])).trim();
    const digest = await readFile(marker);
    await rm(marker);
    const overlay = await overlayPage(app, [700, 600]);
    await waitText(overlay, "One more step");
    await lookOverlay(overlay, "overlay-no-model");
    await key("Escape");
    overlay.close();
    await writeFile(marker, digest);
  });

  it("collects three areas into one session and copies them as one", async () => {
    const main = await app.openMainPage();
    assert.deepEqual(await main.call("open_collect"), { ok: true, value: null });
    // The main window would cover the text the areas are dragged over.
    await main.call("close_window", { label: "main" });
    const collect = await app.page(/#\/collect$/);
    await waitText(collect, "Add the first area");
    for (let area = 1; area <= 3; area += 1) {
      if (area > 1) await collect.evaluate(`[...document.querySelectorAll("button")].find((b) => b.textContent.includes("Add area")).click()`);
      const overlay = await app.page(/#\/overlay\?mode=collect/);
      await waitText(overlay, "Drag over an area to add it to the session");
      if (area === 1) await lookOverlay(overlay, "overlay-collect");
      await drag([kText.x + 4, kText.y + 4], [kText.x + 880, kText.y + 200]);
      overlay.close();
      await waitText(collect, `${area} ${area === 1 ? "area" : "areas"} · saved`);
      await waitFor("the overlay to close", async () =>
        (await app.visibleWindows()).every((w) => w.name !== "Vantu capture"),
      );
    }
    await look(collect, "collect");
    await collect.evaluate(`document.querySelector(".collect-copy").click()`);
    await waitText(collect, "Copied 3 areas as plain text");
    const copied = await clipboard();
    assert.equal(copied.split("Revenue grew").length - 1, 3, copied);
    await collect.evaluate(`document.querySelector('[aria-label="Discard session"]').click()`);
    await waitText(collect, "Discard this session?");
    await look(collect, "collect-discard");
    await key("Escape");
    collect.close();
    main.close();
  });

  it("never collects the collect window itself: an area under it reads what lies beneath", async () => {
    // The collect window stands at the top right of the first display (1056, 48; 360 x 500).
    const beneath = await showText(1076, 120, 330, 160, ["Beneath the", "collect window"]);
    const main = await app.openMainPage();
    try {
      await main.call("close_window", { label: "main" });
      // A fresh session, whose window starts its first area at once.
      await main.call("close_window", { label: "collect" });
      await waitFor("no collect window", async () =>
        (await app.visibleWindows()).every((w) => w.name !== "Vantu Collect"),
      );
      assert.deepEqual(await main.call("open_collect"), { ok: true, value: null });
      const collect = await app.page(/#\/collect$/);
      const overlay = await app.page(/#\/overlay\?mode=collect/);
      await waitText(overlay, "Drag over an area to add it to the session");
      await drag([1070, 110], [1412, 290]);
      overlay.close();
      await waitText(collect, "1 area · saved");
      const area = await collect.text(".area-snippet");
      assert.match(area, /Beneath the/);
      assert.doesNotMatch(area, /Add area|Copy all|Collect/);
      await collect.evaluate(`document.querySelector('[aria-label="Discard session"]').click()`);
      await waitText(collect, "Discard this session?");
      await collect.evaluate(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Discard").click()`);
      collect.close();
    } finally {
      main.close();
      beneath();
    }
  });
});

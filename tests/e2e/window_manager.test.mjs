// The app under a window manager (virtual-desktop --openbox), as people run it: the capture
// shortcut pressed while another application has the focus gives the overlay the focus, a floating
// window moves when its header is dragged, and a right click shows the editing menu in text fields
// only.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { App, helperDir, key, run, sleep, waitFor } from "./harness.mjs";
import { spawn } from "node:child_process";
import { join } from "node:path";

/** The ids of the process's viewable windows, named `name` when given. */
async function windowIds(pid, name) {
  const args = ["search", "--all", "--onlyvisible", "--pid", String(pid)];
  if (name) args.push("--name", `^${name}$`);
  else args.push("");
  try {
    return (await run("xdotool", args)).split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

// xwininfo reads a reparented window's own position (xdotool's may include the frame).
async function geometry(id) {
  const out = await run("xwininfo", ["-id", String(id)]);
  const value = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)[1]);
  return {
    x: value("Absolute upper-left X"),
    y: value("Absolute upper-left Y"),
    width: value("Width"),
    height: value("Height"),
  };
}

/** The process's largest viewable window named `name`: the tray icon may carry the same name. */
async function largestWindow(pid, name) {
  const sized = await Promise.all((await windowIds(pid, name)).map(async (id) => ({ id, ...(await geometry(id)) })));
  sized.sort((a, b) => b.width * b.height - a.width * a.height);
  return sized[0]?.id;
}

const focusedWindow = async () => Number((await run("xdotool", ["getwindowfocus", "-f"])).trim());

/** The screen position of the middle of the first element matching `selector` in a page. */
async function screenPoint(page, windowId, selector) {
  const box = await waitFor(`"${selector}" on the page`, () =>
    page.evaluate(`(() => {
      const r = document.querySelector(${JSON.stringify(selector)})?.getBoundingClientRect();
      return r ? { x: r.x + r.width / 2, y: r.y + Math.min(r.height / 2, 12) } : null;
    })()`),
  );
  const window = await geometry(windowId);
  return { x: Math.round(window.x + box.x), y: Math.round(window.y + box.y) };
}

describe("under a window manager", () => {
  let app;
  let main;
  before(async () => {
    app = await App.start();
    await app.trayIcon();
    main = await app.openMainPage();
  });
  after(async () => {
    main?.close();
    await app?.stop();
  });

  it("gives the overlay the focus when the shortcut is pressed in another application", async () => {
    const other = spawn(join(helperDir, "vantu-e2e-text-window"), ["300", "300", "500", "200", "Elsewhere"], {
      stdio: "ignore",
    });
    try {
      const [otherId] = await waitFor("the other application's window", async () => {
        const ids = await windowIds(other.pid, "vantu-e2e-text");
        return ids.length ? ids : null;
      });
      await run("xdotool", ["mousemove", "400", "400", "click", "1"]);
      await waitFor("the other application to have the focus", async () => (await focusedWindow()) === otherId);
      // The user types there last, then presses the shortcut.
      await sleep(300);
      await key("a");
      await sleep(300);

      const overlayId = await waitFor(
        "the capture shortcut to open an overlay",
        async () => {
          await key("ctrl+shift+g");
          return waitFor("an overlay", async () => (await windowIds(app.pid, "Vantu capture"))[0], { timeout: 3000 });
        },
        { timeout: 20000, interval: 0 },
      );
      await waitFor("the overlay to have the focus", async () => (await focusedWindow()) === overlayId, {
        timeout: 5000,
      });
      assert.deepEqual(await main.call("close_overlay"), { ok: true, value: null });
      await waitFor("the overlay to close", async () => (await windowIds(app.pid, "Vantu capture")).length === 0);
    } finally {
      other.kill();
    }
  });

  it("moves a floating window dragged by its header", async () => {
    assert.deepEqual(await main.call("open_documents"), { ok: true, value: null });
    const documents = await app.page(/#\/documents$/);
    try {
      const [id] = await waitFor("the documents window", () => windowIds(app.pid, "Vantu Documents").then((ids) => ids.length && ids));
      await sleep(500);
      const before = await geometry(id);
      const header = await screenPoint(documents, id, "header.window-header");
      await run("xdotool", ["mousemove", String(header.x), String(header.y), "mousedown", "1"]);
      for (let step = 1; step <= 10; ++step) {
        await sleep(30);
        await run("xdotool", ["mousemove", String(header.x + step * 15), String(header.y + step * 10)]);
      }
      await run("xdotool", ["mouseup", "1"]);
      const moved = await waitFor("the window to move", async () => {
        const now = await geometry(id);
        return now.x !== before.x || now.y !== before.y ? now : null;
      });
      assert.ok(Math.abs(moved.x - before.x - 150) <= 4 && Math.abs(moved.y - before.y - 100) <= 4,
        `moved from ${JSON.stringify(before)} to ${JSON.stringify(moved)}`);
    } finally {
      documents.close();
      await main.call("close_window", { label: "documents" });
    }
  });

  it("shows no engine menu on a right click, and the editing menu in a text field", async () => {
    const mainId = await largestWindow(app.pid, "Vantu");
    await run("xdotool", ["windowactivate", "--sync", String(mainId)]).catch(() => {});
    const before = new Set(await windowIds(app.pid));
    const newWindows = async () => (await windowIds(app.pid)).filter((id) => !before.has(id));

    const heading = await screenPoint(main, mainId, "h1");
    await run("xdotool", ["mousemove", String(heading.x), String(heading.y), "click", "3"]);
    await sleep(800);
    assert.deepEqual(await newWindows(), [], "a right click on the page opened no menu");

    const field = await screenPoint(main, mainId, "input[type=search]");
    await run("xdotool", ["mousemove", String(field.x), String(field.y), "click", "3"]);
    const [menu] = await waitFor("the editing menu", async () => {
      const fresh = await newWindows();
      return fresh.length ? fresh : null;
    });
    const size = await geometry(menu);
    assert.ok(size.height > 60, `a menu of four items, ${JSON.stringify(size)}`);
    await key("Escape");
  });
});

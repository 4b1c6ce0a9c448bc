// The command channel as pages meet it in the real app: answers and rejections, and the
// clipboard operations, read back from the X clipboard with xclip.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { App, run } from "./harness.mjs";

// The package version that the build configures (the top CMakeLists.txt's project version).
const kVersion = process.env.VANTU_VERSION;

const clipboard = (target) => run("xclip", ["-selection", "clipboard", "-o", "-t", target]);

describe("command channel", () => {
  let app;
  let page;
  before(async () => {
    assert.ok(kVersion, "VANTU_VERSION names the version the build configured");
    app = await App.start();
    await app.trayIcon();
    page = await app.openMainPage();
  });
  after(async () => {
    page?.close();
    await app?.stop();
  });

  it("answers commands and rejects unknown names and bad arguments before running them", async () => {
    const cases = [
      ["app_info", {}, { ok: true, value: { version: kVersion, os: "linux" } }],
      ["screen_permission", {}, { ok: true, value: "not_required" }],
      ["no_such_command", {}, { ok: false, message: "unknown command `no_such_command`" }],
      [
        "show_panel",
        { selection: { x: 1, y: 2, w: 3, h: 4 } },
        { ok: false, message: "invalid args `captureId` for command `show_panel`: missing field `captureId`" },
      ],
      [
        "show_panel",
        { captureId: "x", selection: { x: 1, y: 2, w: 3, h: 4 } },
        { ok: false, message: 'invalid args `captureId` for command `show_panel`: invalid type: string "x", expected i64' },
      ],
    ];
    for (const [name, args, expected] of cases) {
      assert.deepEqual(await page.call(name, args), expected, name);
    }
    // The rejected calls opened no window.
    assert.deepEqual((await app.visibleWindows()).map((w) => w.name), ["Vantu"]);
  });

  it("writes text, and HTML with its plain alternative, to the clipboard", async () => {
    const text = "Plain — text with ünïcödé\nand a second line";
    assert.deepEqual(await page.call("clipboard_write_text", { text }), { ok: true, value: null });
    assert.equal(await clipboard("UTF8_STRING"), text);

    const html = "<h1>Title</h1><p>Body &amp; more</p>";
    const altText = "Title\n\nBody & more";
    assert.deepEqual(await page.call("clipboard_write_html", { html, altText }), { ok: true, value: null });
    assert.match(await clipboard("text/html"), /<h1>Title<\/h1><p>Body &amp; more<\/p>/);
    assert.equal(await clipboard("UTF8_STRING"), altText);
  });
});

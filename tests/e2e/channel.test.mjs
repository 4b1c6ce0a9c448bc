// The command channel as pages meet it in the real app: answers and rejections, and the
// clipboard operations, read back from the X clipboard with xclip.
import assert from "node:assert/strict";
import net from "node:net";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { App, run, sleep, waitFor } from "./harness.mjs";

// The package version that the build configures (the top CMakeLists.txt's project version).
const kVersion = process.env.VANTU_VERSION;

// A picture that exists on this machine, for a page to try to load from the file system.
const kLocalPicture = join(dirname(fileURLToPath(import.meta.url)), "../fixtures/release_checklist.png");

const clipboard = (target) => run("xclip", ["-selection", "clipboard", "-o", "-t", target]);

// A model source that takes the connection and never answers: a download started from it runs
// until it is stopped.
async function silentServer() {
  const server = net.createServer(() => {});
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return server;
}

describe("command channel", () => {
  let app;
  let page;
  let source;
  before(async () => {
    assert.ok(kVersion, "VANTU_VERSION names the version the build configured");
    source = await silentServer();
    process.env.VANTU_MODEL_URL = `http://127.0.0.1:${source.address().port}/model.gguf`;
    app = await App.start();
    await app.trayIcon();
    page = await app.openMainPage();
  });
  after(async () => {
    page?.close();
    await app?.stop();
    source?.close();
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

  it("forgets the jobs of a page that loads afresh, so that its job ids can start over", async () => {
    // Starts download_model as job `id`: its rejection, or "running" while it runs.
    const start = (id) =>
      page.evaluate(`new Promise((resolve) => {
        const native = window.__e2eNative;
        const answered = (callId, ok, json) => {
          if (callId !== ${id}) return;
          native.answered.disconnect(answered);
          const failure = JSON.parse(json);
          resolve(ok ? "answered" : (failure.message ?? failure));
        };
        native.answered.connect(answered);
        native.call(${id}, "download_model", "{}");
        setTimeout(() => resolve("running"), 1500);
      })`);
    const taken = "job 7 is already running in this window";
    assert.equal(await start(7), "running");
    assert.equal(await start(7), taken);
    // Another route is the same page: its job runs on.
    await page.evaluate(`location.hash = "#/main/settings"`);
    assert.equal(await start(7), taken);

    await page.keepChannel(); // reloads the page
    assert.equal(await start(7), "running");

    // A renderer that dies takes its page along; the app loads it again.
    page.send("Page.crash").catch(() => {});
    await sleep(1000);
    await waitFor("the page back after its renderer died", () =>
      page.evaluate("Boolean(window.__e2eNative)"),
    );
    assert.equal(await start(7), "running");
    assert.deepEqual(await page.call("cancel_job", { jobId: 7 }), { ok: true, value: true });
  });

  it("lets a page neither delete the object it talks to nor reach local files", async () => {
    // Qt's own slot, asked for through the object the page holds and as a raw channel message.
    await page.evaluate(`(() => {
      window.__e2eNative.deleteLater();
      qt.webChannelTransport.send(JSON.stringify({ type: 6, object: "native", method: "deleteLater", args: [], id: 424242 }));
    })()`);
    await sleep(500);
    assert.deepEqual(await page.call("screen_permission"), { ok: true, value: "not_required" });

    // The content policy alone stands between a page and file:// addresses no more: with it
    // bypassed, the application's scheme still grants no local access.
    await page.send("Page.setBypassCSP", { enabled: true });
    await page.keepChannel();
    const loaded = await page.evaluate(`new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve("loaded");
      img.onerror = () => resolve("refused");
      img.src = ${JSON.stringify(`file://${resolve(kLocalPicture)}`)};
    })`);
    assert.equal(loaded, "refused");
  });
});

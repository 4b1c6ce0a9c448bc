// The app on a desktop with a portal (a session bus of its own, vantu-e2e-fake-portal on it): the
// windows draw in the colour scheme the portal's appearance setting gives and follow its changes,
// and the documents window chooses files through the portal's file chooser, starting in the home
// folder, instead of opening a dialog of its own.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { copyFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { App, binDir, helperDir, key, run, waitFor } from "./harness.mjs";

const fixtures = join(binDir, "../../tests/fixtures/documents");

/** Output lines of a child, as they come. */
function linesOf(child) {
  const lines = [];
  let rest = "";
  child.stdout.on("data", (data) => {
    rest += data;
    const parts = rest.split("\n");
    rest = parts.pop();
    lines.push(...parts);
  });
  return lines;
}

describe("on a desktop with a portal", () => {
  let bus;
  let portal;
  let portalLines;
  let app;
  let chosen;
  before(async () => {
    bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    const busLines = linesOf(bus);
    const address = await waitFor("the session bus", () => busLines[0]);
    app = await App.start({
      model: true,
      env: { DBUS_SESSION_BUS_ADDRESS: address },
      prepare: async (env, dirs) => {
        chosen = join(dirs.data, "..", "..", "Quarterly report.docx");
        portal = spawn(join(helperDir, "vantu-e2e-fake-portal"), ["--color-scheme", "1", "--choose", chosen], {
          env,
          stdio: ["pipe", "pipe", "inherit"],
        });
        portalLines = linesOf(portal);
        await waitFor("the portal", () => portalLines[0] === "ready");
      },
    });
    await copyFile(join(fixtures, "libreoffice.docx"), chosen);
    await app.trayIcon();
  });
  after(async () => {
    await app?.stop();
    portal?.kill();
    bus?.kill();
  });

  it("draws every window in the desktop's colour scheme and follows it", async () => {
    const main = await app.openMainPage();
    const theme = () => main.evaluate("document.documentElement?.dataset.theme ?? null");
    await waitFor("the main window in dark, as the portal says", async () => (await theme()) === "dark");
    portal.stdin.write("color-scheme 2\n");
    await waitFor("the main window in light, as the portal now says", async () => (await theme()) === "light");
    // A choice in Settings holds over the desktop's.
    assert.deepEqual(await main.call("set_appearance", { appearance: "dark" }), { ok: true, value: null });
    await waitFor("the main window in dark, as chosen", async () => (await theme()) === "dark");
    portal.stdin.write("color-scheme 2\n");
    assert.deepEqual(await main.call("set_appearance", { appearance: "system" }), { ok: true, value: null });
    await waitFor("the main window back in the desktop's light", async () => (await theme()) === "light");
    await main.call("close_window", { label: "main" });
    main.close();
  });

  it("chooses a document through the portal's file chooser, starting in the home folder", async () => {
    const main = await app.openMainPage();
    assert.deepEqual(await main.call("open_documents"), { ok: true, value: null });
    await main.call("close_window", { label: "main" });
    const documents = await app.page(/#\/documents$/);
    await waitFor("the drop area", () => documents.evaluate(`Boolean(document.querySelector(".drop-button"))`));
    const window = await app.window("Vantu Documents");
    await run("xdotool", ["windowfocus", "--sync", String(window.id)]).catch(() => {});
    const calls = portalLines.length;
    await key("ctrl+o");
    const call = JSON.parse(await waitFor("the portal's file chooser", () => portalLines[calls]));
    assert.equal(call.currentFolder, `${app.home}\0`);
    assert.equal(call.title, "Choose a document");
    assert.equal(call.multiple, false);
    assert.match(call.parentWindow, /^x11:[0-9a-f]+$/);
    assert.ok(call.patterns.includes("*.docx") && call.patterns.includes("*.pdf"), call.patterns.join(" "));
    await waitFor("the document read", () => documents.evaluate(`Boolean(document.querySelector(".document-result"))`), {
      timeout: 60000,
    });
    assert.match(await documents.text(".document-result"), /Quarterly report/);
    // No dialog of the app's own opened.
    assert.deepEqual(
      (await app.visibleWindows()).map((w) => w.name).filter((name) => name !== "Vantu Documents" && name !== "Vantu"),
      [],
    );
    documents.close();
    main.close();
  });
});

// The main window in the real app: the first-run setup on a first start, the captures list over
// captures made by vantu-cli (search, pin, delete and undo, copying two joined), launch at login,
// and a PNG of every screen and state with an accessibility check of each.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { App, binDir, helperDir, key, moveMouse, run, sleep, waitFor } from "./harness.mjs";
import { accessibilityFindings, snapshot } from "./screens.mjs";

const repo = join(binDir, "../..");

/** Clicks the button whose text (or accessible name) is `name`. */
function clickButton(page, name) {
  return page.evaluate(`(() => {
    const want = ${JSON.stringify(name)};
    const button = [...document.querySelectorAll("button, [role=radio], [role=tab], [role=switch]")].find(
      (b) => b.textContent.trim() === want || b.getAttribute("aria-label") === want);
    if (!button) throw new Error("no button " + want);
    button.click();
    return true;
  })()`);
}

function clickOption(page, title, keys = {}) {
  return page.evaluate(`(() => {
    const row = [...document.querySelectorAll("[role=option]")].find(
      (o) => o.querySelector(".row-title").textContent.includes(${JSON.stringify(title)}));
    row.dispatchEvent(new MouseEvent("click", { bubbles: true, ...${JSON.stringify(keys)} }));
    return true;
  })()`);
}

const rowTitles = (page) =>
  page.evaluate(`[...document.querySelectorAll("[role=option] .row-title")].map((t) => t.textContent)`);

function typeSearch(page, text) {
  return page.evaluate(`(() => {
    const field = document.querySelector("input[type=search]");
    field.value = ${JSON.stringify(text)};
    field.dispatchEvent(new Event("input", { bubbles: true }));
    return true;
  })()`);
}

async function look(page, name) {
  await sleep(300); // what just appeared has finished its entrance
  assert.deepEqual(await accessibilityFindings(page), [], `accessibility of ${name}`);
  await snapshot(page, name);
}

describe("main window", () => {
  let app;
  let main;
  before(async () => {
    app = await App.start({ firstRun: true });
    await app.trayIcon();
  });
  after(async () => {
    main?.close();
    await app?.stop();
  });

  it("opens the first-run setup on a first start; Set up later marks the user onboarded", async () => {
    main = await app.page(/#\/main\/welcome/);
    await main.keepChannel();
    assert.equal(await main.text("h1"), "Welcome to Vantu");
    const steps = await main.evaluate(`[...document.querySelectorAll(".welcome-step h2")].map((h) => h.textContent)`);
    assert.deepEqual(steps, ["Download the reading model", "Try it"]);
    await look(main, "welcome");
    await clickButton(main, "Set up later");
    await waitFor("the captures list", async () => (await main.evaluate(`document.querySelector("h1")?.textContent`)) === "Captures");
    const onboarded = await run(join(binDir, "vantu-cli"), ["settings", "get", "onboarded"], { env: app.env });
    assert.equal(onboarded.trim(), "true");
    await look(main, "captures-empty");
  });

  it("lists captures made by vantu-cli; searches, pins, deletes and undoes", async () => {
    await run(join(repo, "tests/support/fake-model-install"), [app.dirs.data]);
    const env = { ...app.env, VANTU_LLAMA_BIN: join(binDir, "llama-standin") };
    const texts = ["Alpha report ready", "Bravo meeting notes", "Charlie invoice total"];
    for (const [index, text] of texts.entries()) {
      const image = join(app.home, `capture-${index}.png`);
      await run(join(helperDir, "vantu-e2e-text-window"), ["--png", image, 0, 0, 900, 120, text]);
      await run(join(binDir, "vantu-cli"), ["capture", image, "--format", "plain"], { env, timeout: 60000 });
    }
    // vantu-cli tells no window: the open list follows the store by itself.
    await waitFor("three captures listed", async () => (await rowTitles(main)).length === 3);
    assert.match((await rowTitles(main))[0], /Charlie/);
    await look(main, "captures");

    await typeSearch(main, "zzzz");
    await main.text(".state-card-headline");
    assert.equal(await main.text(".state-card-headline"), "No matches");
    await look(main, "captures-no-match");
    await typeSearch(main, "Bravo");
    await waitFor("one match", async () => (await rowTitles(main)).length === 1);
    await typeSearch(main, "");
    await waitFor("all again", async () => (await rowTitles(main)).length === 3);

    await clickOption(main, "Alpha");
    await clickButton(main, "Pin");
    await waitFor("the pin tag", () => main.evaluate(`document.querySelector(".tag")?.textContent.includes("Pinned")`));
    await clickButton(main, "Pinned");
    await waitFor("only the pinned one", async () => (await rowTitles(main)).length === 1);
    await clickButton(main, "All");
    await waitFor("all again", async () => (await rowTitles(main)).length === 3);

    await clickOption(main, "Bravo");
    await clickButton(main, "Delete this capture");
    await waitFor("two left", async () => (await rowTitles(main)).length === 2);
    await look(main, "captures-deleted-toast");
    await clickButton(main, "Undo");
    await waitFor("three again", async () => (await rowTitles(main)).length === 3);
  });

  it("copies two selected captures joined, newest first", async () => {
    await clickOption(main, "Alpha");
    await clickOption(main, "Charlie", { ctrlKey: true });
    await waitFor("two selected", () => main.evaluate(`document.querySelector(".preview-title")?.textContent === "2 captures"`));
    await look(main, "captures-two-selected");
    await main.evaluate(`document.querySelector(".preview-bar .btn-primary").click()`);
    const clipboard = await waitFor("the joined text on the clipboard", async () => {
      const text = await run("xclip", ["-o", "-selection", "clipboard"]).catch(() => "");
      return /Charlie[\s\S]*\n\n[\s\S]*Alpha/.test(text) ? text : null;
    });
    assert.ok(clipboard.indexOf("Charlie") < clipboard.indexOf("Alpha"));
  });

  it("shows what vantu-cli saved while it was hidden when it comes back", async () => {
    assert.deepEqual(await main.call("close_window", { label: "main" }), { ok: true, value: null });
    await waitFor("the main window to hide", async () =>
      (await app.visibleWindows()).every((w) => w.name !== "Vantu"),
    );
    const image = join(app.home, "capture-hidden.png");
    await run(join(helperDir, "vantu-e2e-text-window"), ["--png", image, 0, 0, 900, 120, "Delta while hidden"]);
    const env = { ...app.env, VANTU_LLAMA_BIN: join(binDir, "llama-standin") };
    await run(join(binDir, "vantu-cli"), ["capture", image, "--format", "plain"], { env, timeout: 60000 });
    const second = await app.startAgain();
    assert.equal(second.code, 0);
    await app.window("Vantu");
    await waitFor("the new capture listed first", async () => (await rowTitles(main))[0]?.includes("Delta"));
    assert.equal((await rowTitles(main)).length, 4);
  });

  it("registers a recorded shortcut with X11; a combination another client holds falls back", async () => {
    await clickButton(main, "Settings");
    await waitFor("the settings page", async () => (await main.evaluate(`document.querySelector("h1")?.textContent`)) === "Settings");
    await main.text(".settings-group");
    // The copy of the step before says so in a toast for a few seconds; the page is looked at without it.
    await waitFor("the copy toast to go", () => main.evaluate(`!document.querySelector(".toast")`));
    await look(main, "settings");
    const mainWindow = await app.window("Vantu");
    const record = async (combo) => {
      await run("xdotool", ["windowactivate", "--sync", String(mainWindow.id)]).catch(() => {});
      await main.evaluate(`(() => { const b = document.querySelector(".recorder-button"); b.focus(); b.click(); return true; })()`);
      await waitFor("the recorder to record", () => main.evaluate(`Boolean(document.querySelector(".recorder-button.recording"))`));
      await key(combo);
    };
    const storedShortcut = async () =>
      (await run(join(binDir, "vantu-cli"), ["settings", "get", "captureShortcut"], { env: app.env })).trim();
    const pressOpensOverlay = async (combo) => {
      await moveMouse(700, 450);
      await key(combo);
      const overlay = await app.window("Vantu capture", { timeout: 5000 });
      await main.call("close_overlay");
      await waitFor("the overlay to close", async () => !(await app.visibleWindows()).some((w) => w.id === overlay.id));
    };

    await record("ctrl+alt+k");
    await waitFor("the new shortcut saved", async () => (await storedShortcut()) === "Control+Alt+K");
    await pressOpensOverlay("ctrl+alt+k");

    const holder = spawn(join(helperDir, "vantu-e2e-grab-key"), ["j"], { stdio: ["ignore", "pipe", "inherit"] });
    try {
      await new Promise((resolve, reject) => {
        holder.stdout.once("data", resolve);
        holder.once("exit", (code) => reject(new Error(`the key holder ended with ${code}`)));
      });
      await record("ctrl+alt+j");
      const line = await main.text(".conflict");
      assert.match(line.trim(), /^Capture shortcut Control\+Alt\+J isn't available: .+\. Pick another\.$/);
      await waitFor("the previous shortcut shown again", () =>
        main.evaluate(`document.querySelector(".recorder-button").textContent.includes(". Click to change.") && document.querySelector(".recorder-button [role=img]").getAttribute("aria-label") === "Control Alt K"`),
      );
      await look(main, "settings-shortcut-conflict");
      assert.equal(await storedShortcut(), "Control+Alt+K");
      await pressOpensOverlay("ctrl+alt+k");
    } finally {
      holder.kill();
    }
  });

  it("launch at login writes and removes the autostart entry", async () => {
    const entry = join(app.dirs.config, "autostart/app.vantu.desktop");
    await clickButton(main, "Launch at login");
    await waitFor("the autostart entry", () => existsSync(entry));
    await clickButton(main, "Launch at login");
    await waitFor("no autostart entry", () => !existsSync(entry));
    await clickButton(main, "Delete…");
    await main.text(".sheet-title");
    await look(main, "settings-delete-all");
    await clickButton(main, "Cancel");
  });

  it("shows the feedback page, which sends nothing", async () => {
    await clickButton(main, "Send feedback");
    await main.text(".feedback-form");
    await look(main, "feedback");
  });

  it("draws every window in the appearance chosen, at once, also when vantu-cli sets it", async () => {
    const theme = (page) => page.evaluate("document.documentElement?.dataset.theme ?? null");
    await clickButton(main, "Settings");
    await waitFor("the appearance choice", () =>
      main.evaluate(`Boolean(document.querySelector('[role=radio][aria-checked=true]'))`),
    );
    assert.equal(await theme(main), "light", "a desktop that says nothing is light");
    assert.deepEqual(await main.call("open_documents"), { ok: true, value: null });
    const documents = await app.page(/#\/documents$/);
    await waitFor("the documents window's page", () => documents.evaluate(`Boolean(document.querySelector("section"))`));
    await clickButton(main, "Dark");
    await waitFor("the main window in dark", async () => (await theme(main)) === "dark");
    await main.evaluate(`document.querySelector('[role=radiogroup][aria-label="Appearance"]').scrollIntoView({ block: "center" }), true`);
    await look(main, "settings-appearance");
    await waitFor("the documents window in dark", async () => (await theme(documents)) === "dark");
    assert.equal(
      (await run(join(binDir, "vantu-cli"), ["settings", "get", "appearance"], { env: app.env })).trim(),
      "dark",
    );
    // A window opened now starts dark.
    assert.deepEqual(await main.call("open_collect"), { ok: true, value: null });
    const collect = await app.page(/#\/collect$/);
    assert.equal(await waitFor("the collect page", () => theme(collect)), "dark");
    // The collect window starts its first area: leave that overlay.
    await app.page(/#\/overlay\?mode=collect/).then((overlay) => overlay.close());
    await key("Escape");

    await run(join(binDir, "vantu-cli"), ["settings", "set", "appearance", "light"], { env: app.env });
    await waitFor("the main window in light", async () => (await theme(main)) === "light");
    await waitFor("the documents window in light", async () => (await theme(documents)) === "light");
    documents.close();
    collect.close();
    await main.call("close_window", { label: "documents" });
    await main.call("close_window", { label: "collect" });
  });
});

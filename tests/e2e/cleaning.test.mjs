// Cleaning from the screens in the real app, with the runner stand-in's heuristic cleaners: a
// capture taken with cleaners chosen is cleaned in the result panel (a stop in the middle copies
// nothing), then copied cleaned; a collect session is cleaned and copied as one. The clipboard is
// read back with xclip, and the panel is shot while cleaning and when done.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { App, binDir, drag, key, run, showText, waitFor } from "./harness.mjs";
import { look } from "./looks.mjs";

const kLines = ["Access notes", "Anna Berg uses password: pink-Meadow4"];
// Left of where the collect window opens (x 1056 on the first display), so it never covers the text.
const kText = { x: 120, y: 160, width: 930, height: 260 };
const kHidden = ["pink-Meadow4", "Anna", "Berg"];
const kBefore = "nothing cleaned yet";


const dragOverText = () => drag([kText.x + 4, kText.y + 4], [kText.x + 920, kText.y + 200]);
const clipboard = () => run("xclip", ["-selection", "clipboard", "-o"]);
const bodyText = (page) => page.evaluate("document.body.innerText");
const waitText = (page, text) =>
  waitFor(`the page to show "${text}"`, async () => (await bodyText(page)).includes(text));
const click = (page, selector) => page.evaluate(`document.querySelector(${JSON.stringify(selector)}).click()`);
const clickButton = (page, label) =>
  page.evaluate(
    `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(label)}).click()`,
  );

// What was read and stored: the values the cleaners must hide, so that their absence means something.
async function assertStoredOriginal(env, kind) {
  const listed = JSON.parse(await run(join(binDir, "vantu-cli"), ["captures", "list", "--json"], { env }));
  const record = listed.find((r) => r.kind === kind);
  for (const hidden of kHidden) assert.ok(record?.plainText.includes(hidden), `${hidden} was not read`);
  return record;
}

function assertCleaned(text) {
  assert.match(text, /\[password\]/, text);
  assert.match(text, /Person A/, text);
  for (const hidden of kHidden) assert.ok(!text.includes(hidden), `${hidden} was copied: ${text}`);
}

describe("cleaning from the screens", () => {
  let app;
  let hideText;
  let scripts;
  const script = () => join(scripts, "script.json");

  // The runner stand-in takes its answers from the script, one step per run, from the first.
  async function setScript(steps) {
    await rm(`${script()}.state`, { force: true });
    await writeFile(script(), JSON.stringify(steps));
  }
  const heuristic = (runs) => Array.from({ length: runs }, () => ({ heuristic: true }));

  before(async () => {
    scripts = await mkdtemp(join(tmpdir(), "vantu-e2e-script-"));
    hideText = await showText(kText.x, kText.y, kText.width, kText.height, kLines);
    app = await App.start({ model: true, env: { VANTU_STANDIN_SCRIPT: script() } });
    await run(join(binDir, "vantu-cli"), ["settings", "set", "cleaners", "secrets,personal"], { env: app.env });
    await app.trayIcon();
  });
  after(async () => {
    await app?.stop();
    hideText?.();
    await rm(scripts, { recursive: true, force: true });
  });

  it("cleans a capture in the panel, copying nothing until it is done", async () => {
    // The layout run answers; the first cleaning request waits until it is stopped.
    const asked = join(scripts, "asked.json");
    await setScript([{ heuristic: true }, { echo: asked, hang: true }]);
    await run("sh", ["-c", `printf '${kBefore}' | xclip -selection clipboard`]);

    await app.openOverlay(700, 600);
    const overlay = await app.page(/#\/overlay\?mode=/);
    await waitText(overlay, "Drag over the text you want");
    await dragOverText();
    overlay.close();
    const panel = await app.page(/#\/panel\?id=/);
    await waitText(panel, "Nothing is copied until it's done");
    await waitFor("the first cleaning request", async () =>
      run("test", ["-e", asked]).then(() => true, () => false),
    );
    await waitText(panel, "Hiding secrets");
    await look(panel, "panel-cleaning");
    await assertStoredOriginal(app.env, "capture");
    assert.equal(await clipboard(), kBefore);

    // A stop is quiet and copies nothing.
    await clickButton(panel, "Stop");
    await waitFor("the cleaning to stop", async () => !(await bodyText(panel)).includes("Nothing is copied"));
    const stopped = await bodyText(panel);
    assert.ok(!stopped.includes("Couldn't clean this"), stopped);
    assert.equal(await clipboard(), kBefore);

    // Cleaned from the Clean pop-over, then copied.
    await setScript(heuristic(20));
    await click(panel, ".clean-button");
    await waitText(panel, "Clean this capture");
    // The pop-over fits the small window: its apply button can be reached without scrolling.
    const applyBottom = await panel.evaluate(
      `document.querySelector(".popover .btn-primary").getBoundingClientRect().bottom`,
    );
    assert.ok(applyBottom <= (await panel.evaluate("innerHeight")), `apply button at ${applyBottom}`);
    await look(panel, "panel-clean-popover-chosen");
    await clickButton(panel, "Clean this capture");
    await waitText(panel, "Cleaned. Ready to copy");
    await waitText(panel, "2 details hidden");
    assertCleaned(await bodyText(panel));
    await look(panel, "panel-cleaned");
    assert.equal(await clipboard(), kBefore);
    await click(panel, ".window-footer .btn-primary");
    await waitText(panel, "Cleaned and copied as plain text");
    assertCleaned(await clipboard());
    // The panel would cover the text the collect session drags over.
    await key("Escape");
    await waitFor("the panel to close", async () =>
      (await app.visibleWindows()).every((w) => w.name !== "Vantu result"),
    );
    panel.close();
  });

  it("cleans a collect session through the app and copies it as one", async () => {
    await setScript(heuristic(20));
    const main = await app.openMainPage();
    assert.deepEqual(await main.call("open_collect"), { ok: true, value: null });
    await main.call("close_window", { label: "main" });
    main.close();
    const collect = await app.page(/#\/collect$/);
    const overlay = await app.page(/#\/overlay\?mode=collect/);
    await waitText(overlay, "Drag over an area to add it to the session");
    await dragOverText();
    overlay.close();
    await waitText(collect, "1 area · saved");
    await waitText(collect, "Clean and copy");
    await click(collect, ".collect-copy");
    await waitText(collect, "Cleaned and copied 1 area as plain text");
    assertCleaned(await clipboard());
    await look(collect, "collect-cleaned");

    // The cleaned version is stored on the session capture too, beside the original.
    const session = await assertStoredOriginal(app.env, "session");
    assert.deepEqual(session.cleaned?.cleaners, ["secrets", "personal"]);
    collect.close();
  });
});

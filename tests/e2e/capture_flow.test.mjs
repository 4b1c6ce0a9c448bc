// The whole capture as a person makes it, with the runner stand-in: the shortcut, a drag over text
// on the second display, and the text on the clipboard; then a capture whose layout answers fail
// twice, which shows "Couldn't lay this out" and copies nothing; a table with rules, whose copy has
// no empty line or run of blank lines; a selection whose edge cuts a row in half, which leaves
// that row out; and a drag over a slide's QR code, whose link reaches the clipboard.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { App, run, showText, sleep, waitFor } from "./harness.mjs";

// On the second of the two 1440 x 900 displays (virtual-desktop in CMakeLists.txt).
const kText = { x: 1440 + 200, y: 300, width: 900, height: 220 };
const kLines = ["Second display notes", "Pixels from the right monitor"];
// A table drawn with rules around every cell, below the text.
const kTable = { x: 1440 + 200, y: 560, width: 900, height: 300 };
const kTableHtml =
  '<table border="1" cellspacing="0" cellpadding="10" style="border-collapse: collapse">' +
  "<tr><th>Region</th><th>Sales</th><th>Growth</th></tr>" +
  "<tr><td>North</td><td>120</td><td>4%</td></tr><tr><td>South</td><td>95</td><td>2%</td></tr>" +
  "</table>";
// A slide with a QR code, on the first display.
const kSlide = { x: 200, y: 300, width: 700, height: 340 };
const kLink = "https://example.com/agenda?id=7";

// The runner's answers in order: a good layout for the first capture, then two that do not check
// out for the second.
const kScript = [
  { heuristic: true },
  { stdout: "no layout here [end of text]\n" },
  { stdout: "still no layout [end of text]\n" },
  { heuristic: true },
  { heuristic: true },
  { heuristic: true },
];

const clipboard = () => run("xclip", ["-o", "-selection", "clipboard"]).catch(() => "");

async function dragOverText(app, { x, y, width, height } = kText) {
  const overlay = await app.openOverlay(x - 60, y - 60);
  const page = await app.page(/#\/overlay\?mode=single$/);
  await waitFor("the overlay to accept a drag", () =>
    page.evaluate(`Boolean(document.querySelector(".overlay .hint"))`),
  );
  await run("xdotool", [
    "mousemove", String(x - 6), String(y - 6), "mousedown", "1",
    "mousemove", String(x + width / 2), String(y + height / 2),
    "mousemove", String(x + width + 6), String(y + height + 6), "mouseup", "1",
  ]);
  return { overlay, page };
}

// Closes the result panel with Escape, as a person does: once its page is up (a busy machine
// delays it) and its window has the keyboard.
async function closePanel(app, panelWindow) {
  const panel = await app.page(/#\/panel\?id=/);
  await waitFor("the panel's page", () => panel.evaluate(`document.body.textContent.includes("Copied as")`));
  panel.close();
  await run("xdotool", ["windowfocus", "--sync", String(panelWindow.id)]).catch(() => {});
  await run("xdotool", ["key", "Escape"]);
  await waitFor("the panel to close", async () => !(await app.visibleWindows()).some((w) => w.name === "Vantu result"));
}

describe("capture flow", () => {
  let app;
  let hideText;
  let hideTable;
  let hideSlide;
  let scriptDir;
  before(async () => {
    scriptDir = await mkdtemp(join(tmpdir(), "vantu-e2e-script-"));
    const script = join(scriptDir, "script.json");
    await writeFile(script, JSON.stringify(kScript));
    hideText = await showText(kText.x, kText.y, kText.width, kText.height, kLines);
    hideTable = await showText(kTable.x, kTable.y, kTable.width, kTable.height, [kTableHtml]);
    hideSlide = await showText(kSlide.x, kSlide.y, kSlide.width, kSlide.height, ["Scan for the agenda"], {
      qr: kLink,
    });
    app = await App.start({ model: true, env: { VANTU_STANDIN_SCRIPT: script } });
    await app.trayIcon();
  });
  after(async () => {
    await app?.stop();
    hideText?.();
    hideTable?.();
    hideSlide?.();
    await rm(scriptDir, { recursive: true, force: true });
  });

  it("copies the text dragged over on the second display", async () => {
    const { overlay, page } = await dragOverText(app);
    page.close();
    assert.equal(overlay.x, 1440, "the overlay covers the display under the pointer");
    const copied = await waitFor("the capture on the clipboard", async () => {
      const text = await clipboard();
      return text.includes("Second display") ? text : null;
    });
    // Two lines of one size make one paragraph.
    assert.equal(copied.trim().replace(/\s+/g, " "), kLines.join(" "));
    await closePanel(app, await app.window("Vantu result"));
  });

  it("shows \"Couldn't lay this out\" when the layout fails twice, and copies nothing", async () => {
    const before = await clipboard();
    const { page } = await dragOverText(app);
    try {
      const card = await page.text(".state-card-headline");
      assert.equal(card, "Couldn't lay this out");
      const sentence = await page.evaluate(`document.querySelector(".state-card")?.textContent ?? ""`);
      assert.match(sentence, /didn't check out twice in a row\. Try a smaller area\. Nothing was copied\./);
    } finally {
      page.close();
    }
    await sleep(300);
    assert.equal(await clipboard(), before);
    assert.equal((await app.visibleWindows()).some((w) => w.name === "Vantu result"), false);
  });

  /** Captures `area`, waits for the panel and closes it; resolves with the clipboard's text. */
  async function captureToClipboard(area) {
    const before = await clipboard();
    const { page } = await dragOverText(app, area);
    page.close();
    const panelWindow = await app.window("Vantu result");
    const copied = await waitFor("the capture on the clipboard", async () => {
      const text = await clipboard();
      return text !== before ? text : null;
    });
    await closePanel(app, panelWindow);
    return copied;
  }

  it("copies a table with rules without empty lines or runs of blank lines", async () => {
    const copied = await captureToClipboard(kTable);
    for (const word of ["Region", "North", "South", "120", "95"]) assert.match(copied, new RegExp(word));
    assert.doesNotMatch(copied, /^\s/, "the copy starts with text");
    assert.doesNotMatch(copied, /\s$/, "the copy ends with text");
    assert.doesNotMatch(copied, /\n[^\S\n]*\n[^\S\n]*\n/, "no run of blank lines");
  });

  it("leaves out a row that the selection's edge cuts in half", async () => {
    // The second line's letters stand about 80 to 125 pixels below the window's top; the edge goes
    // through them at 102.
    const copied = await captureToClipboard({ ...kText, height: 96 });
    // The strip of desktop above the window reads as a line of blanks: it never reaches the copy.
    assert.equal(copied, kLines[0]);
  });

  it("copies the link of a QR code in the area", async () => {
    const { page } = await dragOverText(app, kSlide);
    page.close();
    const copied = await waitFor("the code's link on the clipboard", async () => {
      const text = await clipboard();
      return text.includes("agenda") ? text : null;
    });
    // The code is one recognised line; the stand-in's layout may join it with the caption.
    assert.ok(copied.split(/\s+/).includes(kLink), copied);
    assert.match(copied, /Scan for the agenda/);
  });
});

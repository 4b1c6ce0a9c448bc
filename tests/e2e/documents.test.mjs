// The documents window in the real app: files chosen in the file chooser reach the native side as
// a path (the page never reads the file), are read with visible progress, saved, copied and shown;
// a stop returns to the drop area and a damaged file shows its error view. Every state as PNGs
// with an accessibility check of each.
import assert from "node:assert/strict";
import { copyFile, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { App, binDir, run, sleep, waitFor } from "./harness.mjs";
import { accessibilityFindings, snapshot } from "./screens.mjs";

const fixtures = resolve(dirname(fileURLToPath(import.meta.url)), "../fixtures/documents");

async function look(page, name) {
  await sleep(300); // what just appeared has finished its entrance
  assert.deepEqual(await accessibilityFindings(page), [], `accessibility of ${name}`);
  await snapshot(page, name);
}

const clipboard = () => run("xclip", ["-selection", "clipboard", "-o"]);
const exists = (selector) => `Boolean(document.querySelector(${JSON.stringify(selector)}))`;
const click = (selector) =>
  `(document.querySelector(${JSON.stringify(selector)}).click(), true)`;

describe("documents window", () => {
  let app;
  let main;
  let documents;
  let scratch;
  // The runner stand-in follows this script, so a test can hold structuring where it wants.
  let script;
  before(async () => {
    scratch = await mkdtemp(join(tmpdir(), "vantu-e2e-documents-"));
    script = join(scratch, "runner-script.json");
    process.env.VANTU_LLAMA_BIN = join(binDir, "llama-standin");
    process.env.VANTU_STANDIN_SCRIPT = script;
    app = await App.start();
    await app.trayIcon();
    main = await app.openMainPage();
  });
  after(async () => {
    documents?.close();
    main?.close();
    await app?.stop();
    if (scratch) await rm(scratch, { recursive: true, force: true });
  });

  // The stand-in keeps its place in a script beside it; a new script starts from its first step.
  async function runnerScript(steps) {
    await rm(`${script}.state`, { force: true });
    await writeFile(script, JSON.stringify(steps));
  }

  it("shows the model step without a model", async () => {
    assert.deepEqual(await main.call("open_documents"), { ok: true, value: null });
    documents = await app.page(/#\/documents$/);
    await waitFor("the model step", () =>
      documents.evaluate(`document.querySelector(".state-card-headline")?.textContent === "One more step"`),
    );
    await look(documents, "documents-no-model");
  });

  it("reads a chosen Word file, saves and copies it, and shows it in Captures", async () => {
    // A verified stand-in model, so the window reads instead of asking for the model.
    await run(join(binDir, "../../tests/support/fake-model-install"), [app.dirs.data]);
    await documents.send("Page.reload");
    await waitFor("the drop area", () => documents.evaluate(exists(".drop-button")));
    await look(documents, "documents-idle");

    const report = join(app.home, "Quarterly report.docx");
    await copyFile(join(fixtures, "libreoffice.docx"), report);
    // The chooser starts in the home folder, so the file's name alone finds it, and it keeps clear
    // of the edges of the display the documents window is on.
    const chooser = await app.chooseDocument("Quarterly report.docx");
    const display = { x: 0, y: 0, width: 1440, height: 900 };
    assert.ok(
      chooser.x >= display.x + 24 &&
        chooser.y >= display.y + 24 &&
        chooser.x + chooser.width <= display.x + display.width - 24 &&
        chooser.y + chooser.height <= display.y + display.height - 24,
      `the chooser at ${JSON.stringify(chooser)} touches the display's edge`,
    );
    await waitFor("the document read", () => documents.evaluate(exists(".document-result")), {
      timeout: 60000,
    });
    const resources = await documents.evaluate(`performance.getEntriesByType("resource").map((e) => e.name)`);
    assert.ok(!resources.some((name) => name.startsWith("file:")), "the page fetched no file");
    assert.match(await documents.text(".chip"), /^\s*Copied as plain text$/);
    assert.match(await clipboard(), /^Quarterly report\n/);
    await look(documents, "documents-done");

    const rows = await main.call("list_timeline");
    assert.equal(rows.ok, true);
    const saved = rows.value.find((row) => row.sourceName === "Quarterly report.docx");
    assert.equal(saved?.kind, "document");
    await documents.evaluate(click('button[aria-label="Show in Captures"]'));
    const selected = () =>
      main.evaluate(`[...document.querySelectorAll('[aria-selected="true"] .row-title')]
        .map((e) => e.textContent).join()`);
    await waitFor("the capture selected in Captures", async () =>
      (await selected()) === saved.title,
    ).catch(async (error) => {
      const seen = await main.evaluate(`JSON.stringify({ hash: location.hash,
        rows: [...document.querySelectorAll(".row-title")].map((e) => e.textContent) })`);
      throw new Error(`${error.message}; selected ${await selected()}; main window ${seen}`);
    });

    await documents.evaluate(click('button[aria-label="Read another document"]'));
    await waitFor("the drop area again", () => documents.evaluate(exists(".drop-button")));
  });

  it("shows the reading under way and stops it", async () => {
    // Structuring begins its answer, then waits in the runner until the stop kills it.
    await runnerScript([{ stdout: '{"blocks":[', hang: true }]);
    const pdf = join(app.home, "Quarterly report.pdf");
    await copyFile(join(fixtures, "text.pdf"), pdf);
    await app.chooseDocument(pdf);
    await waitFor("the structuring step", () =>
      documents.evaluate(
        `document.querySelector(".reading-step.current .step-detail")?.textContent === "Part 1 of 1 · Laying it out"`,
      ),
    );
    assert.equal(await documents.text(".reading-step.done .step-detail"), "Done");
    assert.equal(await documents.text(".file-name"), "Quarterly report.pdf");
    await look(documents, "documents-reading");

    await documents.evaluate(click(".reading .btn"));
    await waitFor("the drop area after the stop", () => documents.evaluate(exists(".drop-button")));
    assert.equal(await documents.evaluate(exists(".state-card")), false, "a stop shows no error");
  });

  it("shows a damaged file's error view and reads another after it", async () => {
    const whole = await readFile(join(fixtures, "libreoffice.docx"));
    const broken = join(app.home, "broken.docx");
    await writeFile(broken, whole.subarray(0, whole.length / 2));
    await app.chooseDocument(broken);
    await waitFor("the error view", () => documents.evaluate(exists(".state-card-headline")));
    assert.equal(await documents.text(".state-card-headline"), "This file couldn't be opened");
    assert.equal(
      await documents.text(".state-card-sentence"),
      "This file looks damaged: its contents could not be unpacked.",
    );
    await look(documents, "documents-error");

    await runnerScript([{ heuristic: true }]);
    await app.chooseDocument(join(fixtures, "utf8.txt"));
    await waitFor("the text file read", () => documents.evaluate(exists(".document-result")), {
      timeout: 60000,
    });
    assert.match(await documents.text(".document-result"), /utf8\.txt/);
  });
});

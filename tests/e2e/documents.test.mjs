// The documents window in the real app: the file chooser's choice reaches the native side as a
// path (the page never reads the file), and the window's states as PNGs with an accessibility
// check of each.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { App, binDir, run, sleep, waitFor } from "./harness.mjs";
import { accessibilityFindings, snapshot } from "./screens.mjs";

async function look(page, name) {
  await sleep(300); // what just appeared has finished its entrance
  assert.deepEqual(await accessibilityFindings(page), [], `accessibility of ${name}`);
  await snapshot(page, name);
}

describe("documents window", () => {
  let app;
  let main;
  let documents;
  before(async () => {
    app = await App.start();
    await app.trayIcon();
    main = await app.openMainPage();
  });
  after(async () => {
    documents?.close();
    main?.close();
    await app?.stop();
  });

  it("shows the model step without a model", async () => {
    assert.deepEqual(await main.call("open_documents"), { ok: true, value: null });
    documents = await app.page(/#\/documents$/);
    await waitFor("the model step", () =>
      documents.evaluate(`document.querySelector(".state-card-headline")?.textContent === "One more step"`),
    );
    await look(documents, "documents-no-model");
  });

  it("hands a chosen file to the native side as a path", async () => {
    const fake = join(app.home, "notes.txt");
    await writeFile(fake, "Quarterly notes\n\nRevenue grew.\n");
    // A verified stand-in model, so the window reads instead of asking for the model.
    await run(join(binDir, "../../tests/support/fake-model-install"), [app.dirs.data]);
    await documents.send("Page.reload");
    await waitFor("the drop area", () => documents.evaluate(`Boolean(document.querySelector(".drop-button"))`));
    await look(documents, "documents-idle");

    const window = await app.window("Vantu Documents");
    await run("xdotool", ["windowactivate", "--sync", String(window.id)]).catch(() => {});
    await sleep(300);
    await run("xdotool", ["key", "--clearmodifiers", "ctrl+o"]);
    const dialog = await waitFor("the file chooser", async () =>
      (await app.visibleWindows()).find((w) => w.name !== "Vantu Documents" && w.name !== "Vantu"),
    );
    await run("xdotool", ["windowactivate", "--sync", String(dialog.id)]).catch(() => {});
    await sleep(300);
    await run("xdotool", ["type", "--delay", "5", fake]);
    await run("xdotool", ["key", "Return"]);
    // This build has no native reader yet: the path arrives, the reading is refused, and the
    // refusal shows in the error card with its message.
    const sentence = await waitFor("the reading to end", () =>
      documents.evaluate(`document.querySelector(".state-card-sentence")?.textContent ?? null`),
    );
    const calls = await documents.evaluate(`performance.getEntriesByType("resource").map((e) => e.name)`);
    assert.ok(!calls.some((name) => name.startsWith("file:")), "the page fetched no file");
    if (/unknown command/.test(sentence)) {
      assert.equal(await documents.text(".state-card-headline"), "Couldn't read this document");
      await look(documents, "documents-error");
    } else {
      await waitFor("the document read", () => documents.evaluate(`Boolean(document.querySelector(".document-result"))`), { timeout: 60000 });
      await look(documents, "documents-done");
    }
  });
});

// The documents window beside vantu-cli on the same 50-page Word file: the time from the moment
// the window starts reading a chosen file to its preview painted (read, saved, copied and shown,
// as a person sees it), and the wall time of `vantu-cli document FILE` (read, saved and printed).
// Each is the best of several runs in the same sandbox, so that a busy machine blurs the ratio
// least. Run it on a virtual display:
//   tests/e2e/virtual-desktop -- node bench/app/documents_window.mjs
// (bench/app/run does). The file chooser is driven through the X server, as in the e2e tests.
import { execFile } from "node:child_process";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { App, binDir, run, waitFor } from "../../tests/e2e/harness.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const kRuns = 5;
const kPages = 50;
const kGoal = 1.5;

const best = (values) => Math.min(...values);

function cliWallMs(env, file) {
  return new Promise((resolvePromise, reject) => {
    const start = performance.now();
    execFile(join(binDir, "vantu-cli"), ["document", file], { env }, (error, _out, err) => {
      if (error) reject(new Error(`vantu-cli document: ${err || error.message}`));
      else resolvePromise(performance.now() - start);
    });
  });
}

// Notes in the page when reading starts (the reading view appears) and when the preview has
// text and the frame after it has been painted.
const kWatch = `(() => {
  window.__reading = { started: null, painted: null };
  new MutationObserver(() => {
    const r = window.__reading;
    if (r.started === null && document.querySelector(".reading")) r.started = performance.now();
    const preview = document.querySelector(".document-preview");
    if (r.started !== null && r.painted === null && preview && preview.textContent.trim()) {
      r.painted = -1;
      requestAnimationFrame(() => requestAnimationFrame(() => (r.painted = performance.now())));
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
  return true;
})()`;

async function main() {
  const app = await App.start({ model: true });
  let documents;
  try {
    const file = join(app.home, "report-50.docx");
    await run("python3", [
      "-c",
      "import sys; sys.path.insert(0, sys.argv[1]); import make_corpus; make_corpus.write_docx(sys.argv[2], int(sys.argv[3]))",
      join(repo, "bench/documents"),
      file,
      String(kPages),
    ]);
    await app.trayIcon();
    const cli = [];
    for (let i = 0; i < kRuns; ++i) cli.push(await cliWallMs(app.env, file));

    const main = await app.openMainPage();
    await main.call("open_documents");
    main.close();
    documents = await app.page(/#\/documents$/);
    await waitFor("the drop area", () => documents.evaluate(`Boolean(document.querySelector(".drop-button"))`));
    const window = [];
    for (let i = 0; i < kRuns; ++i) {
      await documents.evaluate(kWatch);
      await app.chooseDocument(file);
      const reading = await waitFor(
        "the preview painted",
        async () => {
          const r = await documents.evaluate("window.__reading");
          return r.painted > 0 ? r : null;
        },
        { timeout: 60000, interval: 20 },
      );
      window.push(reading.painted - reading.started);
      await documents.evaluate(`(document.querySelector('[aria-label="Read another document"]').click(), true)`);
      await waitFor("the drop area", () => documents.evaluate(`Boolean(document.querySelector(".drop-button"))`));
    }
    const ratio = best(window) / best(cli);
    console.log(
      `documents window, ${kPages}-page Word file to painted preview: ${best(window).toFixed(0)} ms ` +
        `(runs ${window.map((v) => v.toFixed(0)).join(", ")})   vantu-cli document ${best(cli).toFixed(0)} ms ` +
        `(runs ${cli.map((v) => v.toFixed(0)).join(", ")})   ratio ${ratio.toFixed(2)}  (goal <= ${kGoal})`,
    );
  } finally {
    documents?.close();
    await app.stop();
  }
}

await main();

// The main window's numbers with 10,000 stored captures, in the real app on a virtual display:
// the captures list painted after the window is opened (first open of a session, and warm: shown
// again), and a search keystroke to its painted results (median of 20). Each figure stands beside
// its budget and beside the store's own query of the same search, the floor any screen stands on.
// Run it with bench/app/run, which prepares the display.
import { copyFile, mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { App, closeWindow, run, waitFor } from "../../tests/e2e/harness.mjs";

const [binDir, benchDir] = process.argv.slice(2);
const kCaptures = 10000;
const kSearches = 20;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// In the page: waits until the list shows rows and two frames have been drawn; the page's clock.
const kPaintedRows = `new Promise((resolve) => {
  const check = () => {
    if (document.querySelectorAll("[role=option]").length > 0)
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
    else setTimeout(check, 2);
  };
  check();
})`;

// In the page: types a search as one keystroke, and times until the list changed and was drawn.
// The page waits 120 ms after a keystroke before it asks (so that typing runs one query); the time
// after that wait is the screen's own share.
const typeAndTime = (text) => `new Promise((resolve) => {
  const list = document.querySelector("[role=listbox]");
  const field = document.querySelector("input[type=search]");
  const start = performance.now();
  const seen = new MutationObserver(() => {
    seen.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
  });
  seen.observe(list, { childList: true, subtree: true, characterData: true });
  field.value = ${JSON.stringify(text)};
  field.dispatchEvent(new Event("input", { bubbles: true }));
})`;

const seedDir = await mkdtemp(join(tmpdir(), "vantu-bench-main-"));
// The store benchmark fills the store and times the store's own search on it: the peer.
const storeFigures = await run(
  join(benchDir, "store_bench"),
  ["--captures", String(kCaptures), "--rounds", "1", "--keep", seedDir],
  { timeout: 600000 },
);
const app = await App.start({
  prepare: async (env, dirs) => {
    const data = join(dirs.data, "app.vantu");
    await mkdir(data, { recursive: true });
    await copyFile(join(seedDir, "vantu.db"), join(data, "vantu.db"));
    // Kept forever, so the purge at start leaves the seeded captures (dated in the past) alone.
    await run(join(binDir, "vantu-cli"), ["settings", "set", "retentionDays", "0"], { env });
  },
});
try {
  await app.trayIcon();
  const firstStart = Date.now();
  await app.startAgain();
  const page = await app.page(/#\/main\//);
  await page.evaluate(kPaintedRows);
  const first = Date.now() - firstStart;

  const mainWindow = await app.window("Vantu");
  await closeWindow(mainWindow.id);
  await waitFor("the main window to hide", async () => !(await app.visibleWindows()).some((w) => w.name === "Vantu"));
  const warmStart = Date.now();
  await app.startAgain();
  await app.window("Vantu", { timeout: 10000 });
  await page.evaluate(kPaintedRows);
  const warm = Date.now() - warmStart;

  const words = ["alpha", "report", "total", "meeting", "notes"];
  const searches = [];
  for (let i = 0; i < kSearches; ++i) searches.push(await page.evaluate(typeAndTime(words[i % words.length] + (i % 2 ? "" : " "))));
  const search = median(searches);

  console.log(`main window, ${kCaptures} stored captures (list of 500):`);
  console.log(`  list painted, first open of the session  ${first} ms   (budget 1500 ms)`);
  console.log(`  list painted, shown again (warm)         ${warm} ms   (budget 400 ms)`);
  console.log(`  search keystroke to painted results      ${search.toFixed(0)} ms median of ${kSearches}, 120 ms of it the typing pause (budget 100 ms)`);
  console.log(`  the store alone on the same file:\n${storeFigures.trimEnd().replace(/^/gm, "    ")}`);
  page.close();
} finally {
  await app.stop();
  await rm(seedDir, { recursive: true, force: true });
}

// The main window's numbers with 10,000 stored captures, in the real app on the display that
// bench/app/run gives it: the captures list painted after "Open Vantu" is chosen in the tray menu
// (first open of the session, and warm: shown again after closing), and a search keystroke to its
// painted results: a letter typed (the page queries 120 ms after the last keystroke, as the
// captures list must) from the keystroke and from the end of that pause, and the search cleared
// (queried at once), ten of each; then a capture shortcut recorded in the settings, from its
// keystroke to its registration, checked by pressing it. Beside them: the store's own query on the
// same file, the floor any screen stands on.
import { copyFile, mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { App, closeWindow, click, run, sleep, waitFor } from "../../tests/e2e/harness.mjs";
import { evaluateSettled, median, newPage, now, watchChannel, whenShown } from "./pages.mjs";

const [binDir, benchDir] = process.argv.slice(2);
const kCaptures = 10000;
const kKeystrokes = 20;
const kRecordings = 6;
const targets = { first: 1500, warm: 400, keystroke: 100, shortcut: 100 };
const verdict = (value, limit) => (value < limit ? "ok" : "OVER");
const ms = (value) => `${value.toFixed(1).padStart(7)} ms`;

// Chooses "Open Vantu" (the fifth item) or "Settings…" (the sixth) in the tray menu with the
// keyboard; resolves with the time of the choosing key press.
async function openFromTray(app, item = 5) {
  const icon = await app.trayIcon();
  await click(icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2));
  await waitFor("the tray menu", async () =>
    (await app.visibleWindows()).some((w) => w.width > 100 && w.name !== "Vantu"),
  );
  await run("xdotool", ["key", ...Array(item).fill("Down")]);
  const chosen = now();
  await run("xdotool", ["key", "Return"]);
  return chosen;
}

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
let failed = false;
try {
  await app.trayIcon();
  await sleep(2000);
  const seen = new Set();
  const firstChosen = await openFromTray(app);
  const page = await newPage(app, /#\/main\//, seen);
  const firstPainted = await evaluateSettled(page, whenShown("[role=option]", true));
  const first = firstPainted.at - firstChosen;

  await sleep(1000);
  const mainWindow = await app.window("Vantu");
  await closeWindow(mainWindow.id);
  await waitFor(
    "the main window to hide",
    async () => !(await app.visibleWindows()).some((w) => w.name === "Vantu"),
  );
  await sleep(500);
  // Asked while the window is hidden: the page draws no frame until it is shown again.
  const warmPainted = page.evaluate(whenShown("[role=option]", true));
  const warmChosen = await openFromTray(app);
  const warm = (await warmPainted).at - warmChosen;
  await sleep(1000);

  // Keystrokes typed into the search field, each answered by one query: a letter makes the search
  // "e" (queried after the pause), a backspace empties it again (queried at once).
  const log = await watchChannel(page);
  await page.evaluate(`document.querySelector("input[type=search]").focus()`);
  const typed = [];
  const cleared = [];
  for (let i = 0; i < kKeystrokes; i++) {
    const key = i % 2 ? "BackSpace" : "e";
    const before = log.length;
    const pressed = now();
    await run("xdotool", ["key", key]);
    const entry = await waitFor(
      "the search results to be painted",
      () =>
        log.slice(before).find(([kind, name]) => kind === "painted" && name === "list_timeline"),
      { timeout: 10000, interval: 5 },
    );
    const asked = log
      .slice(before)
      .find(([kind, name]) => kind === "call" && name === "list_timeline");
    (i % 2 ? cleared : typed).push({
      keystroke: entry[2] - pressed,
      asked: entry[2] - asked[2],
    });
    await sleep(300);
  }

  // The capture shortcut recorded anew, alternating between two combinations nothing else holds.
  await openFromTray(app, 6);
  await page.text(".recorder-button");
  const recordings = [];
  let pressedOpens = 0;
  for (let i = 0; i < kRecordings; i++) {
    const combination = i % 2 ? "ctrl+shift+k" : "ctrl+shift+j";
    // The tray menu or the last overlay took the keyboard; it goes back to the main window.
    await run("xdotool", ["windowfocus", "--sync", String((await app.window("Vantu")).id)]);
    await page.evaluate(`(() => {
      const button = document.querySelector(".recorder-button");
      button.focus();
      button.click();
    })()`);
    await sleep(300);
    const before = log.length;
    const pressed = now();
    await run("xdotool", ["key", combination]);
    const registered = await waitFor(
      "the new shortcut to be registered",
      () => log.slice(before).find(([kind, name]) => kind === "answer" && name === "set_shortcuts"),
      { timeout: 10000, interval: 2 },
    );
    recordings.push(registered[2] - pressed);
    await run("xdotool", ["key", combination]);
    const overlay = await waitFor(
      "an overlay",
      async () => (await app.visibleWindows()).find((w) => w.name === "Vantu capture"),
      { timeout: 5000, interval: 20 },
    ).catch(() => null);
    if (overlay) {
      pressedOpens++;
      await closeWindow(overlay.id);
      await waitFor(
        "the overlay to close",
        async () => !(await app.visibleWindows()).some((w) => w.name === "Vantu capture"),
      );
    }
    await sleep(500);
  }

  console.log(`Main window, ${kCaptures} stored captures:`);
  const line = (what, value, limit) => {
    if (value >= limit) failed = true;
    console.log(
      `  ${what.padEnd(52)} ${ms(value)}   target < ${limit} ms: ${verdict(value, limit)}`,
    );
  };
  line('list painted, first open of the session ("Open Vantu")', first, targets.first);
  if (firstPainted.late)
    console.log("    (the list stood before the benchmark reached the page: an upper bound)");
  line("list painted, opened again (warm)", warm, targets.warm);
  const keystroke = (keys) => median(keys.map((k) => k.keystroke));
  const asked = (keys) => median(keys.map((k) => k.asked));
  console.log(
    `  ${`letter typed to painted results, median of ${typed.length}`.padEnd(52)} ` +
      `${ms(keystroke(typed))}   (the list queries 120 ms after the last keystroke)`,
  );
  line("  of which after that pause", asked(typed), targets.keystroke);
  line(
    `search cleared to painted results, median of ${cleared.length}`,
    keystroke(cleared),
    targets.keystroke,
  );
  line(
    `capture shortcut recorded in settings to registered, median of ${kRecordings}`,
    median(recordings),
    targets.shortcut,
  );
  console.log(
    `    a press of the new combination then opened the overlay ${pressedOpens} of ${kRecordings} times`,
  );
  if (pressedOpens !== kRecordings) failed = true;
  console.log(
    `  the store alone on the same file:\n${storeFigures.trimEnd().replace(/^/gm, "    ")}`,
  );
  page.close();
} finally {
  await app.stop();
  await rm(seedDir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);

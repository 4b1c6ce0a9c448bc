// The app after many captures, on the display bench/app/run gives it: 200 captures in a row, each
// from the shortcut over 800 x 400 pixels of text to the result panel, which is then closed. After
// the tenth capture and after the last, with every window closed and the windows made ahead of
// need released, the app is measured: the memory of vantu and every process it started (PSS and
// its anonymous part), their processes, threads and open files, its temporary files and its X
// windows. Nothing may grow from the tenth to the last: memory by less than 5 MB, the counts not at
// all. The model runner is the instant stand-in.
//   node bench/app/soak.mjs [CAPTURES]
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { App, drag, key, moveMouse, run, showText, sleep, waitFor } from "../../tests/e2e/harness.mjs";
import { evaluateSettled, newPage, whenShown } from "./pages.mjs";
import { countsOf, memoryMb, windowsOf } from "./processes.mjs";
import { kCaptureLines } from "./capture_text.mjs";

const kCaptures = Number(process.argv[2] ?? 200);
const kMeasuredAfter = 10;
const kArea = { x: 600, y: 300, width: 800, height: 400 };
const kMemoryGrowthMb = 5;
// How long the app keeps the windows it made ahead of need once no overlay or panel is open
// (kSpareLifetime in app/windows/windows.h), and a little more for their processes to end.
const kSettledMs = 30000 + 4000;

// One capture, each page reached as it first appears (`seen` holds the pages met before).
async function oneCapture(app, seen) {
  await moveMouse(kArea.x - 100, kArea.y - 100);
  await run("xdotool", ["key", "--clearmodifiers", "ctrl+shift+g"]);
  const overlay = await newPage(app, /#\/overlay\?mode=single/, seen);
  await evaluateSettled(overlay, whenShown(".overlay .hint", true));
  await drag([kArea.x - 4, kArea.y - 4], [kArea.x + kArea.width + 4, kArea.y + kArea.height + 4]);
  overlay.close();
  const panel = await newPage(app, /#\/panel\?id=/, seen);
  await waitFor("the panel to say it copied", () =>
    evaluateSettled(panel, `document.body.textContent.includes("Copied as")`),
  );
  panel.close();
  const window = await app.window("Vantu result");
  await run("xdotool", ["windowfocus", "--sync", String(window.id)]).catch(() => {});
  await key("Escape");
  await waitFor("the panel to close", async () =>
    (await app.visibleWindows()).every((w) => w.name !== "Vantu result"),
  );
}

/** Every file under a directory, counted. */
async function filesUnder(directory) {
  const entries = await readdir(directory, { withFileTypes: true }).catch(() => []);
  let count = 0;
  for (const entry of entries) {
    count += entry.isDirectory() ? await filesUnder(join(directory, entry.name)) : 1;
  }
  return count;
}

async function measure(app) {
  await moveMouse(10, 10);
  await sleep(kSettledMs);
  return {
    memory: await memoryMb(app.pid),
    ...(await countsOf(app.pid)),
    temporaryFiles: await filesUnder(join(app.dirs.cache, "app.vantu")),
    windows: await windowsOf(app.pid),
  };
}

const hideText = await showText(kArea.x, kArea.y, kArea.width, kArea.height, kCaptureLines);
const app = await App.start({ model: true });
let failed = false;
try {
  await app.trayIcon();
  // The shortcuts are registered a moment after start.
  await sleep(3000);
  const started = Date.now();
  const seen = new Set();
  for (let i = 0; i < kMeasuredAfter; i++) await oneCapture(app, seen);
  const early = await measure(app);
  for (let i = kMeasuredAfter; i < kCaptures; i++) await oneCapture(app, seen);
  const late = await measure(app);
  const minutes = ((Date.now() - started) / 60000).toFixed(1);

  const signed = (value, unit = "") =>
    `${value >= 0 ? "+" : ""}${Number.isInteger(value) ? value : value.toFixed(1)}${unit}`;
  const row = (what, a, b, growth, limit, unit = "") => {
    const ok = growth < limit || (limit === 0 && growth <= 0);
    if (!ok) failed = true;
    console.log(
      `  ${what.padEnd(34)} ${String(a).padStart(9)} ${String(b).padStart(9)} ${signed(growth, unit).padStart(9)}   target ${limit === 0 ? "no growth" : `< ${limit}${unit}`}: ${ok ? "ok" : "OVER"}`,
    );
  };
  console.log(
    `Soak: ${kCaptures} captures of ${kArea.width} x ${kArea.height} pixels of text in ${minutes} min, instant runner stand-in;`,
  );
  console.log(
    `measured with every window closed, ${kSettledMs / 1000} s after the last capture (spares released):`,
  );
  console.log(`  ${"".padEnd(34)} ${`after ${kMeasuredAfter}`.padStart(9)} ${`after ${kCaptures}`.padStart(9)} ${"growth".padStart(9)}`);
  const mb = (value) => value.toFixed(1);
  row("memory, PSS (MB)", mb(early.memory.total), mb(late.memory.total), late.memory.total - early.memory.total, kMemoryGrowthMb, " MB");
  row("memory, anonymous PSS (MB)", mb(early.memory.anonymous), mb(late.memory.anonymous), late.memory.anonymous - early.memory.anonymous, kMemoryGrowthMb, " MB");
  row("processes", early.processes, late.processes, late.processes - early.processes, 0);
  row("threads", early.threads, late.threads, late.threads - early.threads, 0);
  row("open files", early.files, late.files, late.files - early.files, 0);
  row("temporary files", early.temporaryFiles, late.temporaryFiles, late.temporaryFiles - early.temporaryFiles, 0);
  row("X windows", early.windows, late.windows, late.windows - early.windows, 0);
  console.log(`  by process after ${kMeasuredAfter}:  ${early.memory.parts}`);
  console.log(`  by process after ${kCaptures}: ${late.memory.parts}`);
} finally {
  await app.stop();
  hideText();
}
process.exit(failed ? 1 : 0);

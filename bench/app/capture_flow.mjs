// The capture flow as a person meets it, timed in the real app on the display bench/app/run gives
// it: the shortcut press to an overlay that accepts a drag, the mouse release over 800 x 400
// pixels of text to the clipboard holding it (with the time of each step of the flow), the result
// panel painted after the clipboard was set, and the memory of every vantu process idle before
// ten captures and after them with every window closed (at once, and once the windows made ahead
// of need were released). The model runner is the instant stand-in, or, when VANTU_BENCH_MODEL
// names a GGUF file, the real runner beside vantu with that file as its model.
//
// Times on the pages come from the pages' own clocks (performance.timeOrigin + now), which share
// the system clock with this script. The steps are read off the command channel: the page's calls
// and their answers, as the transport carries them.
import { mkdir, readFile, symlink, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { App, binDir, helperDir, run, showText, sleep, waitFor } from "../../tests/e2e/harness.mjs";
import {
  evaluateSettled,
  median,
  newPage,
  now,
  watchChannel,
  watchWarmPages,
  whenShown,
} from "./pages.mjs";
import { memoryMb } from "./processes.mjs";
import { kCaptureLines } from "./capture_text.mjs";

const kCaptures = 10;
// A GGUF file to run the real runner on, instead of the instant stand-in.
const realModel = process.env.VANTU_BENCH_MODEL;
// How long the panel stays open, as a person takes it in before the next capture; the app makes
// its next overlay and panel ahead meanwhile (kSpareDelay after the panel opens).
const kPanelReadMs = 1500;
const kArea = { x: 600, y: 300, width: 800, height: 400 };
const targets = {
  dragReady: 250,
  firstDragReady: 1500,
  releaseToClipboard: 700,
  panelAfterCopy: 100,
  // Growth from the first capture to the tenth. The memory before any capture cannot be reached
  // again while the web engine lives in the app's process; what matters is that captures do not
  // add to it (soak.mjs runs two hundred).
  memoryGrowth: 5,
};

// How long the app keeps the windows it made ahead of need once no overlay or panel is open
// (kSpareLifetime in app/windows/windows.h).
const kSpareLifetimeMs = 30000;

async function oneCapture(app, seen) {
  const pressed = now();
  await run("xdotool", ["key", "--clearmodifiers", "ctrl+shift+g"]);
  const overlay = await newPage(app, /#\/overlay\?mode=single/, seen);
  const ready = await evaluateSettled(overlay, whenShown(".overlay .hint", false));
  const log = await watchChannel(overlay);
  const warm = await watchWarmPages(app, ".panel-heading");
  const { x, y, width, height } = kArea;
  await run("xdotool", [
    "mousemove",
    String(x - 4),
    String(y - 4),
    "mousedown",
    "1",
    "mousemove",
    String(x + width / 2),
    String(y + height / 2),
    "mousemove",
    String(x + width + 4),
    String(y + height + 4),
    "mouseup",
    "1",
  ]);
  // The real model takes its time: the runner's own limit is 180 s, and structuring asks twice.
  const panel = await newPage(app, /#\/panel\?id=/, seen, { timeout: realModel ? 400000 : 20000 });
  const reached = await evaluateSettled(panel, whenShown(".panel-heading", true));
  // A panel that took a page made ahead was watched from before its route came: its own first
  // frame. Its report may trail the answer above by a moment, as it comes on another connection.
  const paintedEarly = () =>
    warm.logs.flat().find(([kind, name]) => kind === "painted" && name === ".panel-heading");
  if (reached.late && warm.logs.length > 0)
    await waitFor("the panel's first frame", async () => paintedEarly(), {
      timeout: 2000,
      interval: 5,
    }).catch(() => {});
  const painted = paintedEarly() ? { at: paintedEarly()[2], late: false } : reached;
  warm.close();
  panel.close();
  overlay.close();
  await sleep(kPanelReadMs);
  await run("xdotool", ["key", "Escape"]);
  await waitFor(
    "the panel to close",
    async () => !(await app.visibleWindows()).some((w) => w.name === "Vantu result"),
  );

  if (process.env.BENCH_DEBUG)
    console.error(
      JSON.stringify(
        log
          .map(([k, n, t]) => [k, n, Math.round(t - log[0][2])])
          .concat([["painted", Math.round(painted.at - log[0][2])]]),
      ),
    );
  const time = (kind, name) => log.find(([k, n]) => k === kind && n === name)?.[2];
  const step = (name) => time("answer", name) - time("call", name);
  // The app copies as the last step of the one job that reads the selection, just before it
  // answers.
  const copied = time("answer", "read_selection");
  return {
    dragReady: ready.at - pressed,
    dragReadyLate: ready.late,
    panelLate: painted.late,
    releaseToClipboard: copied - time("release", ""),
    panelAfterCopy: painted.at - copied,
    split: {
      "release to the call": time("call", "read_selection") - time("release", ""),
      "crop, recognition, structuring, save, copy": step("read_selection"),
      "panel shown (painted)": painted.at - copied,
    },
  };
}

// The peer of the recognition step: vantu-ocr alone, started as the app starts it, on the same
// text drawn into a PNG of the area's size; milliseconds per run.
async function toolAlone(directory) {
  const png = join(directory, "area.png");
  const { width, height } = kArea;
  await run(join(helperDir, "vantu-e2e-text-window"), [
    "--png",
    png,
    "0",
    "0",
    String(width),
    String(height),
    ...kCaptureLines,
  ]);
  const env = { ...process.env, OMP_THREAD_LIMIT: "1" };
  const times = [];
  for (let i = 0; i < kCaptures; i++) {
    const start = now();
    await run(join(binDir, "vantu-ocr"), [png], { env });
    times.push(now() - start);
  }
  return times;
}

const verdict = (value, limit) => (value < limit ? "ok" : "OVER");
const ms = (value) => `${value.toFixed(1).padStart(7)} ms`;

// The app's model is the given file, "verified" as the model download leaves it.
async function installModel(env, dirs) {
  const manifest = JSON.parse(await readFile(new URL("../../model.json", import.meta.url), "utf8"));
  const models = join(dirs.data, "app.vantu", "models");
  await mkdir(models, { recursive: true });
  await symlink(realModel, join(models, manifest.file));
  await writeFile(join(models, `${manifest.file}.verified`), manifest.sha256);
  delete env.VANTU_LLAMA_BIN;
}

const hideText = await showText(kArea.x, kArea.y, kArea.width, kArea.height, kCaptureLines);
const app = await App.start(realModel ? { prepare: installModel } : { model: true });
let failed = false;
try {
  await app.trayIcon();
  await sleep(3000);
  const idleBefore = await memoryMb(app.pid);
  const seen = new Set();
  const runs = [];
  runs.push(await oneCapture(app, seen));
  await sleep(4000);
  const idleAfterFirst = await memoryMb(app.pid);
  for (let i = 1; i < kCaptures; i++) runs.push(await oneCapture(app, seen));
  await sleep(4000);
  const idleAfterTen = await memoryMb(app.pid);
  await sleep(kSpareLifetimeMs);
  const idleAfter = await memoryMb(app.pid);
  const tool = await toolAlone(app.home);

  const figure = (what, values, limit) => {
    const m = median(values);
    if (m >= limit) failed = true;
    console.log(
      `  ${what.padEnd(44)} ${ms(m)} (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})   target < ${limit} ms: ${verdict(m, limit)}`,
    );
  };
  console.log(
    `Capture flow, ${kCaptures} captures of ${kArea.width} x ${kArea.height} pixels of text, ${realModel ? `the real runner on ${realModel}` : "instant runner stand-in"} (medians):`,
  );
  console.log(
    `  first press of the session to an overlay that accepts a drag ${ms(runs[0].dragReady)}   target < ${targets.firstDragReady} ms: ${verdict(runs[0].dragReady, targets.firstDragReady)}`,
  );
  if (runs[0].dragReady >= targets.firstDragReady) failed = true;
  figure(
    "press to an overlay that accepts a drag",
    runs.map((r) => r.dragReady),
    targets.dragReady,
  );
  const late = runs.filter((r) => r.dragReadyLate).length;
  if (late)
    console.log(
      `    (${late} of ${kCaptures} pages were ready before the benchmark reached them: those figures are upper bounds)`,
    );
  figure(
    "mouse release to the clipboard holding it",
    runs.map((r) => r.releaseToClipboard),
    targets.releaseToClipboard,
  );
  for (const name of Object.keys(runs[0].split)) {
    console.log(`    ${name.padEnd(42)} ${ms(median(runs.map((r) => r.split[name])))}`);
  }
  console.log(
    `    peer: vantu-ocr alone on the same text as a ${kArea.width} x ${kArea.height} PNG ${ms(median(tool))}`,
  );
  figure(
    "clipboard set to the result panel painted",
    runs.map((r) => r.panelAfterCopy),
    targets.panelAfterCopy,
  );
  const panelsLate = runs.filter((r) => r.panelLate).length;
  if (panelsLate)
    console.log(
      `    (${panelsLate} of ${kCaptures} panels were painted before the benchmark reached them: those figures are upper bounds)`,
    );
  const drift = idleAfter.total - idleBefore.total;
  const growth = idleAfterTen.total - idleAfterFirst.total;
  if (growth >= targets.memoryGrowth) failed = true;
  const signed = (mb) => `${mb >= 0 ? "+" : ""}${mb.toFixed(1)} MB`;
  const shown = (memory) =>
    `${memory.total.toFixed(1)} MB (${memory.parts}; anonymous ${memory.anonymous.toFixed(1)})`;
  console.log(
    "Memory of vantu and every process it started (PSS, MB by process), idle with every window closed:",
  );
  console.log(`  before the captures                   ${shown(idleBefore)}`);
  console.log(`  4 s after the first capture           ${shown(idleAfterFirst)}`);
  console.log(
    `  4 s after the tenth                   ${shown(idleAfterTen)}: ${signed(growth)} from the first to the tenth (anonymous ${signed(idleAfterTen.anonymous - idleAfterFirst.anonymous)})   target < ${targets.memoryGrowth} MB: ${verdict(growth, targets.memoryGrowth)}`,
  );
  console.log(
    `  ${((kSpareLifetimeMs + 4000) / 1000).toFixed(0)} s after the tenth, spares released ${shown(idleAfter)}: ${signed(drift)} from before`,
  );
} finally {
  await app.stop();
  hideText();
}
process.exit(failed ? 1 : 0);

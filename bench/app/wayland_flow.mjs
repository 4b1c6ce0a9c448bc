// The capture flow in the headless KDE Wayland session that bench/app/run gives it
// (tests/e2e/wayland-desktop): the capture shortcut, bound through the GlobalShortcuts portal and
// pressed through KWin's fake input, to an overlay that accepts a drag (the Screenshot portal's
// round trip included), the Screenshot portal's round trip alone (its call to the picture file on
// disk, timed outside the app), and the mouse release over the same 800 x 400 pixels of text as
// capture_flow.mjs measures on X11 to the clipboard holding it; medians of ten, with the runner
// stand-in.
import { readdir, rm } from "node:fs/promises";
import { spawn } from "node:child_process";
import { join } from "node:path";
import {
  App,
  helperDir,
  run,
  sleep,
  waitFor,
} from "../../tests/e2e/harness.mjs";
import {
  evaluateSettled,
  median,
  newPage,
  now,
  watchChannel,
  whenShown,
} from "./pages.mjs";
import { kCaptureLines } from "./capture_text.mjs";

const kCaptures = 10;
const kArea = { x: 0, y: 0, width: 800, height: 400 };
const pictures = process.env.VANTU_E2E_PICTURES;
const input = (...actions) =>
  run(join(helperDir, "vantu-e2e-wayland-input"), actions.map(String));
const ms = (value) => `${Math.round(value)} ms`;

// The portal's own round trip: the call to the picture file written (the file is what the portal's
// answer names; it is written before the answer goes out).
async function portalRoundTrip() {
  for (const name of await readdir(pictures)) await rm(join(pictures, name));
  const started = now();
  await run("gdbus", [
    "call",
    "--session",
    "--dest",
    "org.freedesktop.portal.Desktop",
    "--object-path",
    "/org/freedesktop/portal/desktop",
    "--method",
    "org.freedesktop.portal.Screenshot.Screenshot",
    "",
    "{'interactive': <false>}",
  ]);
  await waitFor(
    "the portal's picture",
    async () => (await readdir(pictures)).length > 0,
    {
      interval: 2,
    },
  );
  const took = now() - started;
  await sleep(200);
  for (const name of await readdir(pictures)) await rm(join(pictures, name));
  return took;
}

async function oneCapture(app, seen) {
  const pressed = now();
  await input("key", "ctrl+shift+g");
  const overlay = await newPage(app, /#\/overlay\?mode=single/, seen);
  const ready = await evaluateSettled(
    overlay,
    whenShown(".overlay .hint", false),
  );
  const log = await watchChannel(overlay);
  const { x, y, width, height } = kArea;
  await input("drag", x + 2, y + 2, x + width, y + height);
  const panel = await newPage(app, /#\/panel\?id=/, seen);
  await waitFor("the copy", () =>
    log.some(([k, n]) => k === "answer" && n === "copy_captures"),
  );
  const time = (kind, name) =>
    log.find(([k, n]) => k === kind && n === name)?.[2];
  panel.close();
  overlay.close();
  await sleep(1500);
  await input("key", "escape");
  await sleep(500);
  return {
    dragReady: ready.at - pressed,
    releaseToClipboard: time("answer", "copy_captures") - time("release", ""),
  };
}

const text = spawn(
  join(helperDir, "vantu-e2e-text-window"),
  ["--fullscreen", 0, 0, 1440, 900, ...kCaptureLines],
  {
    stdio: ["ignore", "pipe", "ignore"],
  },
);
let out = "";
text.stdout.on("data", (d) => (out += d));
await waitFor("the text window", () => out.includes("shown"));
const app = await App.start({
  model: true,
  env: { QT_QPA_PLATFORM: "wayland" },
});
try {
  const seen = new Set();
  // The first press may come before the portal has bound the shortcuts: it waits for them.
  await waitFor(
    "the shortcut",
    async () => {
      await input("key", "ctrl+shift+g");
      const page = await newPage(app, /#\/overlay\?mode=single/, seen, {
        timeout: 2000,
      });
      page.close();
      await input("key", "escape");
      await sleep(500);
      return true;
    },
    { timeout: 30000, interval: 0 },
  );
  const runs = [];
  for (let i = 0; i < kCaptures; i++) runs.push(await oneCapture(app, seen));
  const trips = [];
  for (let i = 0; i < kCaptures; i++) trips.push(await portalRoundTrip());
  console.log(
    `Capture flow in a headless KDE Wayland session, ${kCaptures} captures of ${kArea.width} x ${kArea.height} pixels of text, instant runner stand-in (medians):`,
  );
  console.log(
    `  shortcut press to an overlay that accepts a drag   ${ms(median(runs.map((r) => r.dragReady)))} (target: under 400 ms)`,
  );
  console.log(
    `    of which the Screenshot portal's round trip     ${ms(median(trips))} (measured alone)`,
  );
  console.log(
    `  mouse release to the clipboard                     ${ms(median(runs.map((r) => r.releaseToClipboard)))} (target: within 1.2x of the X11 figure above)`,
  );
} finally {
  await app.stop();
  text.kill();
}

// The capture overlay as a person sees it: for each of its states the X display's own pixels are
// read and held against the display as it was before the shortcut was pressed. Inside a selection
// the screen shows unchanged, everywhere else it shows dimmed by the scrim, and never black; at 1x
// and 2x, in the light and the dark appearance. CMake runs this suite on a plain X server and
// again under a compositing manager (VANTU_E2E_COMPOSITOR=1); the plain run writes the pictures to
// build/screens/ (overlay-<state>-<theme>[@2x].png).
import assert from "node:assert/strict";
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  judgeOverlay,
  kOverlayLayout,
  kPainted,
  overlayAreas,
  readDisplay,
  writePicture,
} from "./display.mjs";
import { App, binDir, drag, key, moveMouse, run, showText, sleep, waitFor } from "./harness.mjs";
import { screensDir } from "./looks.mjs";

const kComposited = process.env.VANTU_E2E_COMPOSITOR === "1";
// The first display of the virtual desktop, which every overlay here covers.
const kDisplay = { x: 0, y: 0, width: 1440, height: 900 };
const kLines = ["Quarterly report", "Revenue grew twelve percent this quarter."];
const kText = { x: 120, y: 160, width: 900, height: 260 };
// What the scrim leaves of each colour: 1 minus its opacity in theme.css.
const kDim = { light: 0.55, dark: 0.4 };
// A desktop colour of its own, so that dimming shows everywhere and black is never right.
const kDesktopColour = "#4f7cac";

async function bodyText(page) {
  return page.evaluate("document.body.innerText");
}

async function waitText(page, text) {
  return waitFor(`the overlay to show "${text}"`, async () => (await bodyText(page)).includes(text));
}

/** The display once it has stopped changing: two reads a moment apart that agree. */
async function settledDisplay() {
  let last = await readDisplay(kDisplay);
  return waitFor("the display to settle", async () => {
    await sleep(150);
    const now = await readDisplay(kDisplay);
    const same = now.data.equals(last.data);
    last = now;
    return same ? now : null;
  });
}

for (const scale of [1, 2]) {
  for (const theme of ["light", "dark"]) {
    const suffix = `${theme}${scale === 2 ? "@2x" : ""}`;
    describe(`the overlay on the display at ${scale}x, ${theme}${kComposited ? ", composited" : ""}`, () => {
      let app;
      let hideText;
      let before_;

      /** The display now is the overlay's state `name` over the picture taken before the press. */
      async function expectShown(page, name) {
        let verdict;
        const shown = await waitFor(
          `${name} to show the screen`,
          async () => {
            await page.evaluate(kPainted);
            const areas = overlayAreas(await page.evaluate(kOverlayLayout));
            const picture = await readDisplay(kDisplay);
            verdict = judgeOverlay(before_, picture, { dim: kDim[theme], ...areas });
            return verdict.faults.length === 0 && verdict.black === 0 ? picture : null;
          },
          { timeout: 6000, interval: 200 },
        ).catch(() => null);
        assert.ok(shown, `${name} (${suffix}): ${verdict.black} black pixels; ${verdict.faults.join("; ")}`);
        assert.ok(verdict.checked > (kDisplay.width * kDisplay.height) / 2, `${name}: too little was judged`);
        if (!kComposited) await writePicture(shown, join(screensDir, `${name}-${suffix}.png`));
      }

      const overlayOpen = async () =>
        (await app.visibleWindows()).some((w) => w.name === "Vantu capture");

      /** The display before a press, with no overlay left over from a step that failed. */
      async function pictureBefore() {
        if (await overlayOpen()) {
          await key("Escape");
          await waitFor("the overlay to close", async () => !(await overlayOpen()));
        }
        before_ = await settledDisplay();
      }

      async function overlay(pointer) {
        await pictureBefore();
        await app.openOverlay(...pointer);
        return app.page(/#\/overlay\?mode=/);
      }

      async function closeOverlay(page) {
        await key("Escape");
        page.close();
        await waitFor("the overlay to close", async () => !(await overlayOpen()));
      }

      before(async () => {
        await mkdir(screensDir, { recursive: true });
        await run("xsetroot", ["-solid", kDesktopColour]);
        hideText = await showText(kText.x, kText.y, kText.width, kText.height, kLines);
        app = await App.start({
          model: true,
          env: { QT_SCALE_FACTOR: String(scale) },
          prepare: async (env, dirs) => {
            // The first model run never answers, the second begins its answer and never ends it,
            // so a selection stays in its working state: loading the model, then laying out.
            const script = join(dirs.cache, "standin-script.json");
            await writeFile(script, JSON.stringify([{ hang: true }, { stdout: '{"blocks":[', hang: true }]));
            env.VANTU_STANDIN_SCRIPT = script;
            await run(join(binDir, "vantu-cli"), ["settings", "set", "appearance", theme], { env });
          },
        });
        await app.trayIcon();
      });
      after(async () => {
        await app?.stop();
        hideText?.();
      });

      it("shows the whole screen dimmed while nothing is selected, and the guides at the pointer", async () => {
        const page = await overlay([700, 600]);
        await waitText(page, "Drag over the text you want");
        await moveMouse(1100, 650);
        await waitFor("the guides", () => page.evaluate(`Boolean(document.querySelector(".guide"))`));
        await expectShown(page, "overlay-select");
        await closeOverlay(page);
      });

      it("shows the selection unchanged while it is dragged, and a selection made with the keys", async () => {
        let page = await overlay([700, 600]);
        await waitText(page, "Drag over the text you want");
        await run("xdotool", ["mousemove", String(kText.x + 4), String(kText.y + 4), "mousedown", "1"]);
        for (const step of [1, 2, 3]) {
          await run("xdotool", ["mousemove", String(kText.x + 200 * step), String(kText.y + 60 * step)]);
          await sleep(30);
        }
        await waitFor("the size pill", () => page.evaluate(`Boolean(document.querySelector(".size-pill"))`));
        await expectShown(page, "overlay-selecting");
        // Leaving while the button is held reads nothing.
        await closeOverlay(page);
        await run("xdotool", ["mouseup", "1"]);

        page = await overlay([700, 600]);
        await waitText(page, "Drag over the text you want");
        await drag([1200, 700], [1204, 760]);
        await waitText(page, "That area is too small. Drag a bit wider.");
        await expectShown(page, "overlay-too-small");
        await key("Right");
        await key("shift+Down");
        await waitText(page, "320 \u00d7 216");
        await expectShown(page, "overlay-keyboard-selection");
        await closeOverlay(page);
      });

      it("keeps the screen while a selection is read, and behind the no-text card", async () => {
        let page;
        for (const [stage, name] of [
          ["Loading the model", "overlay-working"],
          ["Laying out the text", "overlay-laying-out"],
        ]) {
          page = await overlay([700, 600]);
          await waitText(page, "Drag over the text you want");
          await drag([kText.x + 4, kText.y + 4], [kText.x + 880, kText.y + 200]);
          await waitText(page, stage);
          await expectShown(page, name);
          await closeOverlay(page);
        }

        page = await overlay([700, 600]);
        await waitText(page, "Drag over the text you want");
        await drag([1100, 500], [1400, 800]);
        await waitText(page, "No text found here");
        await expectShown(page, "overlay-no-text");
        await closeOverlay(page);
      });

      it("keeps the screen behind the no-model card", async () => {
        const models = join(app.dirs.data, "app.vantu/models");
        const marker = (await run("sh", ["-c", `ls ${models}/*.verified`])).trim();
        const digest = await readFile(marker);
        await rm(marker);
        try {
          const page = await overlay([700, 600]);
          await waitText(page, "One more step");
          await expectShown(page, "overlay-no-model");
          await closeOverlay(page);
        } finally {
          await writeFile(marker, digest);
        }
      });

      it("leaves the collect window out of the screen it freezes", async () => {
        await pictureBefore();
        await key("ctrl+shift+alt+g");
        const page = await app.page(/#\/overlay\?mode=collect/);
        await waitText(page, "Drag over an area to add it to the session");
        await expectShown(page, "overlay-collect");
        await closeOverlay(page);
        await app.window("Vantu Collect");
      });
    });
  }
}

// Looking at the screens: a PNG of a page in light and dark at 1x and 2x written to build/screens
// (or VANTU_SCREENS_DIR), and an axe-core check of the page as it stands.
import assert from "node:assert/strict";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { sleep } from "./harness.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const screensDir = process.env.VANTU_SCREENS_DIR ?? join(repo, "build/screens");
const axeSource = readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

/**
 * Puts the page in a colour scheme, as the app does when the appearance changes, with motion
 * reduced so that nothing is caught half-way; resolves with the scheme it had.
 */
async function drawIn(page, scheme) {
  await page.send("Emulation.setEmulatedMedia", {
    features: [{ name: "prefers-reduced-motion", value: "reduce" }],
  });
  return page.evaluate(`(() => {
    const had = document.documentElement.dataset.theme;
    document.documentElement.dataset.theme = ${JSON.stringify(scheme)};
    return had ?? "light";
  })()`);
}

async function restore(page, scheme) {
  await page.evaluate(`document.documentElement.dataset.theme = ${JSON.stringify(scheme)}`);
  await page.send("Emulation.setEmulatedMedia", { features: [] });
}

/**
 * Writes NAME-light.png, NAME-dark.png, NAME-light@2x.png and NAME-dark@2x.png of the page as it
 * is now. Motion is reduced while shooting, so nothing is caught half-way.
 */
export async function shoot(page, name) {
  await mkdir(screensDir, { recursive: true });
  const { width, height } = await page.evaluate("({ width: innerWidth, height: innerHeight })");
  let had = null;
  try {
    for (const scheme of ["light", "dark"]) {
      const before = await drawIn(page, scheme);
      had ??= before;
      for (const scale of [1, 2]) {
        await page.send("Emulation.setDeviceMetricsOverride", {
          width,
          height,
          deviceScaleFactor: scale,
          mobile: false,
        });
        await sleep(150);
        const { data } = await page.send("Page.captureScreenshot", { format: "png" });
        const file = `${name}-${scheme}${scale === 2 ? "@2x" : ""}.png`;
        await writeFile(join(screensDir, file), Buffer.from(data, "base64"));
      }
    }
  } finally {
    await page.send("Emulation.clearDeviceMetricsOverride");
    await restore(page, had ?? "light");
  }
}

/** Runs axe-core on the page in both themes; fails on any serious or critical finding. */
export async function checkAccessibility(page, name) {
  await page.evaluate(`window.axe ? true : (0, eval)(${JSON.stringify(await axeSource)}), true`);
  let had = null;
  try {
    for (const scheme of ["light", "dark"]) {
      const before = await drawIn(page, scheme);
      had ??= before;
      // Contrast is judged on the settled colours, not half-way through a fade.
      await sleep(250);
      const findings = await page.evaluate(`axe.run(document, { resultTypes: ["violations"] })
        .then((r) => r.violations
          .filter((v) => v.impact === "serious" || v.impact === "critical")
          .map((v) => v.id + ": " + v.nodes.map((n) => n.target.join(" ")).join(", ")))`);
      assert.deepEqual(findings, [], `${name} (${scheme})`);
    }
  } finally {
    await restore(page, had ?? "light");
  }
}

/** A screen state: shot and checked. */
export async function look(page, name) {
  await checkAccessibility(page, name);
  await shoot(page, name);
}

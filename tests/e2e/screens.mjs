// Looking at screens: a PNG of a page in light and dark at 1x and 2x, written to build/screens/,
// and an axe-core check of the page as it stands. Both work on a Page of the harness.
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { sleep } from "./harness.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const screensDir = process.env.VANTU_SCREENS_DIR ?? join(repo, "build/screens");

const kThemes = ["light", "dark"];
const kScales = [1, 2];

/**
 * Writes `<name>-<theme>@<scale>x.png` for both themes and both scales. The page keeps its size in
 * CSS pixels; at 2x every pixel is drawn twice, as on a high-density display. The page ends in
 * the light theme at 1x.
 */
export async function snapshot(page, name) {
  await mkdir(screensDir, { recursive: true });
  const { width, height } = await page.evaluate("({ width: innerWidth, height: innerHeight })");
  const had = await page.evaluate(`document.documentElement.dataset.theme ?? "light"`);
  try {
    for (const theme of kThemes) {
      // As the app does when the appearance changes.
      await page.evaluate(`document.documentElement.dataset.theme = ${JSON.stringify(theme)}`);
      for (const scale of kScales) {
        await page.send("Emulation.setDeviceMetricsOverride", {
          width,
          height,
          deviceScaleFactor: scale,
          mobile: false,
        });
        await sleep(250); // let transitions settle
        const { data } = await page.send("Page.captureScreenshot", { format: "png" });
        await writeFile(join(screensDir, `${name}-${theme}@${scale}x.png`), Buffer.from(data, "base64"));
      }
    }
  } finally {
    await page.send("Emulation.clearDeviceMetricsOverride");
    await page.evaluate(`document.documentElement.dataset.theme = ${JSON.stringify(had)}`);
    await sleep(250);
  }
}

let axeSource = null;

/** The serious and critical axe-core findings on the page, as "rule: target" texts. */
export async function accessibilityFindings(page) {
  if (!axeSource) {
    const require = createRequire(import.meta.url);
    axeSource = await readFile(require.resolve("axe-core/axe.min.js"), "utf8");
  }
  const installed = await page.evaluate("Boolean(window.axe)");
  if (!installed) await page.evaluate(`${axeSource};true`);
  const violations = await page.evaluate(`axe.run(document, { resultTypes: ["violations"] })
    .then((r) => r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(" ")) })))`);
  return violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .flatMap((v) => v.nodes.map((node) => `${v.id}: ${node}`));
}

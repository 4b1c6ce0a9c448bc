// vantu where it cannot live: without a graphical session, and on a desktop without a tray host
// (virtual-desktop --no-tray). It says why on standard error and ends with status 1 instead of
// aborting in silence or running on invisibly.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { describe, it } from "node:test";
import { App, binDir } from "./harness.mjs";

function runVantu(env) {
  return new Promise((resolve) => {
    const child = spawn(`${binDir}/vantu`, [], { env, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (d) => (stderr += d));
    child.on("exit", (code, signal) => resolve({ code, signal, stderr }));
  });
}

describe("without a graphical session", () => {
  it("names the variable that is missing or the display that does not answer", async () => {
    const base = { ...process.env };
    for (const name of ["DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"]) delete base[name];
    const cases = [
      [{}, "vantu needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set."],
      [{ QT_QPA_PLATFORM: "xcb" }, "vantu needs a graphical session: DISPLAY is not set"],
      [{ DISPLAY: ":4711" }, "vantu needs a graphical session: cannot connect to the X server that DISPLAY names (:4711)."],
    ];
    for (const [extra, message] of cases) {
      const { code, signal, stderr } = await runVantu({ ...base, ...extra });
      assert.deepEqual({ code, signal }, { code: 1, signal: null }, JSON.stringify(extra));
      assert.ok(stderr.startsWith(message), `${JSON.stringify(extra)}: ${stderr}`);
    }
  });
});

describe("without a tray host", () => {
  it("waits for one, then says that it cannot show its tray icon and ends with status 1", async () => {
    const app = await App.start();
    try {
      const started = Date.now();
      const { code, signal } = await app.exit;
      assert.deepEqual({ code, signal }, { code: 1, signal: null });
      assert.ok(Date.now() - started >= 9000, "it gave a tray host time to appear");
      assert.match(app.output, /^Vantu cannot show its tray icon: no system tray is available\./m);
    } finally {
      await app.stop();
    }
  });
});

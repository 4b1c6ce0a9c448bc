// vantu where it cannot live: without a graphical session, and on a desktop without a tray host
// (virtual-desktop --no-tray). It says why on standard error and ends with status 1 instead of
// aborting in silence or running on invisibly.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { describe, it } from "node:test";
import { App, binDir } from "./harness.mjs";

function runVantu(env, args = []) {
  return new Promise((resolve) => {
    const child = spawn(`${binDir}/vantu`, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => (stdout += d));
    child.stderr.on("data", (d) => (stderr += d));
    child.on("exit", (code, signal) => resolve({ code, signal, stdout, stderr }));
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

describe("its command line", () => {
  it("prints the options for --help and refuses a capture and a collect session at once", async () => {
    const base = { ...process.env };
    for (const name of ["DISPLAY", "WAYLAND_DISPLAY"]) delete base[name];
    const help = await runVantu(base, ["--help"]);
    assert.deepEqual({ code: help.code, stderr: help.stderr }, { code: 0, stderr: "" });
    assert.match(help.stdout, /^Usage: vantu \[--capture \| --collect\]\n/);
    assert.match(help.stdout, /--capture {3}start a capture/);
    const both = await runVantu(base, ["--capture", "--collect"]);
    assert.equal(both.code, 2);
    assert.match(both.stderr, /^vantu: --capture and --collect cannot be asked for at once\n/);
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

// The end-to-end harness: starts the real vantu on the display that virtual-desktop prepared, in a
// sandboxed home, and drives it the way a person and the pages do: keys and clicks through the X
// server, windows read back with xdotool and xwininfo, pages through the remote debugging protocol
// that QtWebEngine opens on QTWEBENGINE_REMOTE_DEBUGGING.
import { execFile, spawn } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import net from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import WebSocket from "ws";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const binDir = process.env.VANTU_BIN_DIR ?? join(repo, "build/bin");
export const helperDir = process.env.VANTU_E2E_HELPERS ?? join(repo, "build/tests");

/** Runs a program; resolves with its standard output, rejects with its error output. */
export function run(program, args, { timeout = 15000, env } = {}) {
  return new Promise((resolvePromise, reject) => {
    execFile(program, args, { timeout, env: env ?? process.env }, (error, stdout, stderr) => {
      if (error) reject(new Error(`${program} ${args.join(" ")}: ${stderr.trim() || error.message}`));
      else resolvePromise(stdout);
    });
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls `probe` until it returns something truthy; throws naming `what` (and the last error). */
export async function waitFor(what, probe, { timeout = 15000, interval = 100 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ""}`);
    }
    await sleep(interval);
  }
}

function freePort() {
  return new Promise((resolvePromise, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePromise(port));
    });
  });
}

export const key = (combo) => run("xdotool", ["key", "--clearmodifiers", combo]);
export const moveMouse = (x, y) => run("xdotool", ["mousemove", String(x), String(y)]);
export const click = (x, y) => run("xdotool", ["mousemove", String(x), String(y), "click", "1"]);
export const closeWindow = (id) => run(join(helperDir, "vantu-e2e-close-window"), [String(id)]);

/** Drags with the left button from `from` to `to` ([x, y]) in four steps, as a hand would. */
export async function drag(from, to) {
  await run("xdotool", ["mousemove", String(from[0]), String(from[1]), "mousedown", "1"]);
  for (let step = 1; step <= 4; step += 1) {
    const x = Math.round(from[0] + ((to[0] - from[0]) * step) / 4);
    const y = Math.round(from[1] + ((to[1] - from[1]) * step) / 4);
    await run("xdotool", ["mousemove", String(x), String(y)]);
    await sleep(30);
  }
  await run("xdotool", ["mouseup", "1"]);
}

/**
 * Every window on the display as a flat list: id, name, parent id, absolute position and size, and
 * whether it is viewable (mapped, with every ancestor mapped).
 */
export async function windowTree() {
  const text = await run("xwininfo", ["-root", "-tree"]);
  const windows = [];
  const stack = [];
  const rootId = Number(/Window id: (0x[0-9a-f]+)/.exec(text)[1]);
  for (const line of text.split("\n")) {
    const m = /^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)):.*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)\s*$/.exec(
      line,
    );
    if (!m) continue;
    const depth = m[1].length;
    while (stack.length && stack[stack.length - 1].depth >= depth) stack.pop();
    const parent = stack.length ? stack[stack.length - 1].id : rootId;
    const window = {
      id: Number(m[2]),
      name: m[3] ?? "",
      parent,
      width: Number(m[4]),
      height: Number(m[5]),
      x: Number(m[6]),
      y: Number(m[7]),
    };
    windows.push(window);
    stack.push({ depth, id: window.id });
  }
  return { rootId, windows };
}

async function viewableIds(pid) {
  try {
    const out = await run("xdotool", ["search", "--all", "--onlyvisible", "--pid", String(pid), ""]);
    return new Set(out.split(/\s+/).filter(Boolean).map(Number));
  } catch {
    return new Set(); // xdotool exits 1 when nothing matches
  }
}

/** The top-level windows of a process that are on screen. */
export async function visibleWindows(pid) {
  const [ids, { rootId, windows }] = await Promise.all([viewableIds(pid), windowTree()]);
  return windows.filter((w) => w.parent === rootId && ids.has(w.id));
}

/** The process's windows inside the tray host's panel: its tray icon. */
export async function trayIcons(pid) {
  const [ids, { windows }] = await Promise.all([viewableIds(pid), windowTree()]);
  const byId = new Map(windows.map((w) => [w.id, w]));
  const panels = new Set(windows.filter((w) => w.name === "panel").map((w) => w.id));
  const inPanel = (w) => {
    for (let at = w; at; at = byId.get(at.parent)) if (panels.has(at.parent)) return true;
    return false;
  };
  return windows.filter((w) => ids.has(w.id) && inPanel(w) && w.width > 1 && w.height > 1);
}

/**
 * Shows known text in a window of its own, with a QR code holding `qr` below it when given;
 * returns a function that closes it.
 */
export async function showText(x, y, width, height, lines, { qr } = {}) {
  const args = [...(qr ? ["--qr", qr] : []), x, y, width, height, ...lines].map(String);
  const child = spawn(join(helperDir, "vantu-e2e-text-window"), args, { stdio: "ignore" });
  await waitFor("the text window", async () =>
    (await windowTree()).windows.some((w) => w.name === "vantu-e2e-text" && w.x === x && w.width === width),
  );
  await sleep(300); // let it paint
  return () => child.kill();
}

/** The running vantu with its own home, cache and runtime directories. */
export class App {
  /**
   * Starts vantu. By default the sandbox holds a user who has finished the first-run setup (the
   * setting "onboarded" stored with vantu-cli), so that nothing opens at start; `firstRun` leaves
   * the sandbox empty. `model` installs a "verified" stand-in model and points the app at the
   * runner stand-in. `env` adds variables to the app's environment. `prepare`, when given, runs
   * with the environment and directories before the app starts (to put a store in place, for
   * example).
   */
  static async start({ firstRun = false, model = false, env: extra = {}, prepare } = {}) {
    const home = await mkdtemp(join(tmpdir(), "vantu-e2e-"));
    const dirs = {
      config: join(home, ".config"),
      data: join(home, ".local/share"),
      cache: join(home, ".cache"),
      runtime: join(home, "runtime"),
    };
    for (const dir of Object.values(dirs)) await mkdir(dir, { recursive: true, mode: 0o700 });
    const port = await freePort();
    const env = {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: dirs.config,
      XDG_DATA_HOME: dirs.data,
      XDG_CACHE_HOME: dirs.cache,
      XDG_RUNTIME_DIR: dirs.runtime,
      QT_QPA_PLATFORM: "xcb",
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      ...extra,
    };
    // Chromium refuses its sandbox to root; CI runs as root.
    if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = "1";
    if (prepare) await prepare(env, dirs);
    if (!firstRun) await run(join(binDir, "vantu-cli"), ["settings", "set", "onboarded", "true"], { env });
    // A "verified" stand-in model and the runner stand-in, so captures run end to end.
    if (model) {
      await run(join(repo, "tests/support/fake-model-install"), [dirs.data], { env });
      env.VANTU_LLAMA_BIN = join(binDir, "llama-standin");
    }
    const app = new App(home, dirs, port, env);
    app.launch();
    return app;
  }

  constructor(home, dirs, port, env) {
    Object.assign(this, { home, dirs, port, env, output: "" });
  }

  launch() {
    this.child = spawn(join(binDir, "vantu"), [], { env: this.env, stdio: ["ignore", "pipe", "pipe"] });
    this.pid = this.child.pid;
    this.child.stdout.on("data", (d) => (this.output += d));
    this.child.stderr.on("data", (d) => (this.output += d));
    this.exit = new Promise((resolvePromise) =>
      this.child.on("exit", (code, signal) => resolvePromise({ code, signal })),
    );
    this.exited = false;
    this.exit.then(() => (this.exited = true));
  }

  /** Starts vantu a second time with the same environment; resolves with that start's exit. */
  async startAgain(args = []) {
    const child = spawn(join(binDir, "vantu"), args, { env: this.env, stdio: "ignore" });
    return new Promise((resolvePromise) => child.on("exit", (code, signal) => resolvePromise({ code, signal })));
  }

  /**
   * Opens the main window the way a second start of vantu does and returns its page with the
   * channel kept, for tests that call commands from a window that stays open.
   */
  async openMainPage() {
    const second = await this.startAgain();
    if (second.code !== 0) throw new Error(`a second start of vantu ended with ${JSON.stringify(second)}`);
    const page = await this.page(/#\/main\//);
    await page.keepChannel();
    return page;
  }

  /** Waits for the app's one icon in the tray host and returns its window. */
  async trayIcon() {
    return waitFor("the tray icon", async () => {
      const icons = await trayIcons(this.pid);
      return icons.length === 1 ? icons[0] : null;
    });
  }

  visibleWindows() {
    return visibleWindows(this.pid);
  }

  /** Waits for exactly one visible window with this title and returns it. */
  async window(title, { timeout } = {}) {
    return waitFor(`a window "${title}"`, async () => {
      // A spare window the app shows once out of sight (at -32000, -32000) is not there yet.
      const found = (await this.visibleWindows()).filter(
        (w) => w.name === title && w.x + w.width > 0 && w.y + w.height > 0,
      );
      return found.length === 1 ? found[0] : null;
    }, { timeout });
  }

  /**
   * Picks `path` in the documents window's file chooser (Control+O), as a person would (a relative
   * path is typed as it is, so it names a file in the folder the chooser starts in), waits for the
   * chooser to close and resolves with the chooser's window as it was.
   */
  async chooseDocument(path) {
    // The display may have no window manager to hand the focus back after a dialog: set it.
    const window = await this.window("Vantu Documents");
    await run("xdotool", ["windowactivate", "--sync", String(window.id)]).catch(() => {});
    await run("xdotool", ["windowfocus", "--sync", String(window.id)]).catch(() => {});
    await sleep(300);
    await run("xdotool", ["key", "--clearmodifiers", "ctrl+o"]);
    const dialog = await waitFor("the file chooser", async () =>
      (await this.visibleWindows()).find((w) => w.name !== "Vantu Documents" && w.name !== "Vantu"),
    );
    await run("xdotool", ["windowactivate", "--sync", String(dialog.id)]).catch(() => {});
    await sleep(300);
    await run("xdotool", ["type", "--delay", "5", path]);
    await run("xdotool", ["key", "Return"]);
    await waitFor("the file chooser to close", async () =>
      !(await this.visibleWindows()).some((w) => w.id === dialog.id),
    );
    return dialog;
  }

  /**
   * Presses the capture shortcut with the pointer at (x, y) and resolves with the new overlay
   * window. The shortcuts are registered shortly after start and a press before that does
   * nothing, so the press is repeated until an overlay opens.
   */
  async openOverlay(x, y) {
    await moveMouse(x, y);
    const before = new Set((await this.visibleWindows()).map((w) => w.id));
    const fresh = async () => {
      const overlays = (await this.visibleWindows()).filter((w) => w.name === "Vantu capture");
      return overlays.length === 1 && !before.has(overlays[0].id) ? overlays[0] : null;
    };
    return waitFor(
      "the capture shortcut to open an overlay",
      async () => {
        await key("ctrl+shift+g");
        return waitFor("a new overlay window", fresh, { timeout: 3000 });
      },
      { timeout: 20000, interval: 0 },
    );
  }

  /** Connects to the web page whose address matches `pattern`. */
  page(pattern, options) {
    return Page.open(this.port, pattern, options);
  }

  async stop() {
    if (!this.exited) {
      this.child.kill("SIGTERM");
      const ended = await Promise.race([this.exit, sleep(5000).then(() => null)]);
      if (!ended) this.child.kill("SIGKILL");
      await this.exit;
    }
    await rm(this.home, { recursive: true, force: true });
  }
}

// Installed before a page's own scripts: keeps the "native" object that the page's QWebChannel
// finds, so tests can call commands and watch events through the very channel the page uses.
const kKeepNative = `(() => {
  let channel;
  window.__e2eEvents = [];
  Object.defineProperty(window, "QWebChannel", {
    configurable: true,
    get: () => channel,
    set: (Real) => {
      channel = function (transport, ready) {
        return new Real(transport, (c) => {
          window.__e2eNative = c.objects.native;
          c.objects.native.arrived.connect((name, payload) => window.__e2eEvents.push([name, payload]));
          ready(c);
        });
      };
    },
  });
})();`;

/** One page over the remote debugging protocol. */
export class Page {
  static async open(port, pattern, { timeout = 20000 } = {}) {
    const target = await waitFor(
      `a page matching ${pattern}`,
      async () => {
        const response = await fetch(`http://127.0.0.1:${port}/json/list`);
        const targets = await response.json();
        return targets.find((t) => t.type === "page" && pattern.test(t.url));
      },
      { timeout },
    );
    const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
    await new Promise((resolvePromise, reject) => {
      socket.once("open", resolvePromise);
      socket.once("error", reject);
    });
    return new Page(socket, target);
  }

  constructor(socket, target) {
    this.socket = socket;
    this.target = target;
    this.nextId = 1;
    this.pending = new Map();
    socket.on("message", (data) => {
      const message = JSON.parse(String(data));
      const call = this.pending.get(message.id);
      if (!call) return;
      this.pending.delete(message.id);
      if (message.error) call.reject(new Error(message.error.message));
      else call.resolve(message.result);
    });
    socket.on("close", () => {
      for (const call of this.pending.values()) call.reject(new Error("the page went away"));
      this.pending.clear();
    });
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolvePromise, reject) => this.pending.set(id, { resolve: resolvePromise, reject }));
  }

  /** Evaluates an expression in the page, awaiting a promise; resolves with its JSON value. */
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (exceptionDetails) {
      throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
    }
    return result.value;
  }

  /** The page's text, once `selector` exists. */
  async text(selector) {
    return waitFor(`"${selector}" on the page`, () =>
      this.evaluate(`document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`),
    );
  }

  /** Reloads the page with the channel kept for `call` and `events`. */
  async keepChannel() {
    await this.send("Page.enable");
    await this.send("Page.addScriptToEvaluateOnNewDocument", { source: kKeepNative });
    await this.send("Page.reload");
    await waitFor("the page's command channel", () => this.evaluate("Boolean(window.__e2eNative)"));
  }

  /** Runs a command through the page's channel: {ok: true, value} or {ok: false, message}. */
  async call(name, args = {}) {
    const answer = await this.evaluate(`new Promise((resolve) => {
      const native = window.__e2eNative;
      const id = 1000000 + Math.floor(Math.random() * 1000000);
      const answered = (callId, ok, json) => {
        if (callId !== id) return;
        native.answered.disconnect(answered);
        resolve({ ok, json });
      };
      native.answered.connect(answered);
      native.call(id, ${JSON.stringify(name)}, ${JSON.stringify(JSON.stringify(args))});
    })`);
    const value = JSON.parse(answer.json);
    return answer.ok ? { ok: true, value } : { ok: false, message: value };
  }

  /** The events the page has received since `keepChannel`, payloads parsed. */
  async events() {
    const raw = await this.evaluate("window.__e2eEvents");
    return raw.map(([name, payload]) => [name, payload === "" ? null : JSON.parse(payload)]);
  }

  close() {
    this.socket.close();
  }
}

// What the app benchmarks need of the pages beyond the end-to-end harness: reaching a page the
// moment it is listed, and times taken on the pages' own clocks (performance.timeOrigin + now,
// the system clock the benchmark reads too).
import { createRequire } from "node:module";
import { Page, sleep, waitFor } from "../../tests/e2e/harness.mjs";

const WebSocket = createRequire(new URL("../../tests/e2e/package.json", import.meta.url))("ws");

export const now = () => performance.timeOrigin + performance.now();

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
};

// A page target that was not there before, connected as soon as it is listed.
export async function newPage(app, pattern, seen, { timeout = 20000 } = {}) {
  const target = await waitFor(
    `a new page matching ${pattern}`,
    async () => {
      const targets = await (await fetch(`http://127.0.0.1:${app.port}/json/list`)).json();
      return targets.find((t) => t.type === "page" && pattern.test(t.url) && !seen.has(t.id));
    },
    { timeout, interval: 5 },
  );
  seen.add(target.id);
  return connect(target);
}

async function connect(target) {
  const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
  await new Promise((resolve, reject) => {
    socket.once("open", resolve);
    socket.once("error", reject);
  });
  return new Page(socket, target);
}

// Evaluates in the page's document as it ends up: a page reached while it still loads replaces
// its first document.
export async function evaluateSettled(page, expression) {
  for (let attempt = 0; ; attempt++) {
    try {
      return await page.evaluate(expression);
    } catch (error) {
      if (attempt === 20 || !/context was destroyed|Cannot find context/.test(error.message))
        throw error;
      await sleep(5);
    }
  }
}

// Resolves with the page-clock time at which `selector` first exists (`painted`: at the animation
// frame that draws it); `late` when it already existed as the page was reached.
export const whenShown = (selector, painted) => `new Promise((resolve) => {
  const at = () => performance.timeOrigin + performance.now();
  const found = () => document.querySelector(${JSON.stringify(selector)});
  const done = (late) => ${painted}
    ? requestAnimationFrame(() => resolve({ at: at(), late }))
    : resolve({ at: at(), late });
  if (found()) return done(true);
  const observer = new MutationObserver(() => {
    if (!found()) return;
    observer.disconnect();
    done(false);
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true });
})`;

// Reports the page's command calls and their answers off the channel's transport, and the mouse
// release, as console messages: they reach the benchmark in order even when the page closes at
// once after its last call.
const kWatchChannel = `(() => {
  const at = () => performance.timeOrigin + performance.now();
  const log = (kind, name) => console.debug("bench-step", kind, name, at());
  const transport = qt.webChannelTransport;
  const names = new Map();
  const send = transport.send.bind(transport);
  transport.send = (text) => {
    const message = JSON.parse(text);
    if (message.type === 6 && Array.isArray(message.args) && typeof message.args[1] === "string") {
      names.set(message.args[0], message.args[1]);
      log("call", message.args[1]);
    }
    send(text);
  };
  const receive = transport.onmessage;
  transport.onmessage = (event) => {
    const message = typeof event.data === "string" ? JSON.parse(event.data) : event.data;
    if (message.type === 1 && Array.isArray(message.args) && names.has(message.args[0])) {
      const name = names.get(message.args[0]);
      log("answer", name);
      receive.call(transport, event);
      setTimeout(() => requestAnimationFrame(() => log("painted", name)), 0);
      return;
    }
    receive.call(transport, event);
  };
  addEventListener("pointerup", () => log("release", ""), true);
  return true;
})()`;

// Installs the channel watch on a page; the returned array fills with [kind, name, at] entries:
// "call" and "answer" per command, "painted" at the first frame after each answer was handled,
// and "release" per mouse release.
export async function watchChannel(page) {
  const log = [];
  page.socket.on("message", (data) => {
    const message = JSON.parse(String(data));
    if (message.method !== "Runtime.consoleAPICalled") return;
    const [marker, kind, name, at] = message.params.args.map((arg) => arg.value);
    if (marker === "bench-step") log.push([kind, name, at]);
  });
  await page.send("Runtime.enable");
  await page.evaluate(kWatchChannel);
  return log;
}

// Reports, as a "painted" console message named by the selector, the frame that first draws an
// element matching it; watchChannel's log receives it.
const reportPainted = (selector) => `(() => {
  const found = () => document.querySelector(${JSON.stringify(selector)});
  const observer = new MutationObserver(() => {
    if (!found()) return;
    observer.disconnect();
    requestAnimationFrame(() =>
      console.debug("bench-step", "painted", ${JSON.stringify(selector)},
                    performance.timeOrigin + performance.now()));
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true });
  return true;
})()`;

// Watches every page the app made ahead of need (still on "#/warm") for the first frame that
// draws `selector`, from before the page is given its route: a window that takes one of these
// pages is then timed from its own first frame, not from when the benchmark reached it. Gives
// the pages' logs (as watchChannel) and a function that disconnects them.
export async function watchWarmPages(app, selector) {
  const targets = await (await fetch(`http://127.0.0.1:${app.port}/json/list`)).json();
  const pages = [];
  const logs = [];
  for (const target of targets.filter((t) => t.type === "page" && /#\/warm$/.test(t.url))) {
    const page = await connect(target);
    pages.push(page);
    logs.push(await watchChannel(page));
    await page.evaluate(reportPainted(selector));
  }
  return { logs, close: () => pages.forEach((page) => page.close()) };
}

// What every window does when its page loads: show the page its hash names, mark floating windows,
// record the operating system for platform-specific looks, and follow the colour scheme the app
// draws every window in.
import { render } from "preact";
import type { Bridge } from "./bridge/bridge";
import { Page } from "./page";
import { kFloatingPages, parseHash } from "./routes";
import { startErrorReporting } from "./screens/common/error_reporting";
import { ToastProvider } from "./screens/common/toasts";

/**
 * The hash a page starts on. A window the app makes ahead of need loads on `kWarmHash` and waits,
 * drawing nothing, until the app gives it its real route; its page is then already loaded.
 */
export const kWarmHash = "#/warm";

export function startHash(win: Window): Promise<string> {
  if (win.location.hash !== kWarmHash) return Promise.resolve(win.location.hash);
  win.document.documentElement.dataset.page = "warm";
  return new Promise((resolve) => {
    const routed = () => {
      if (win.location.hash === kWarmHash) return;
      win.removeEventListener("hashchange", routed);
      resolve(win.location.hash);
    };
    win.addEventListener("hashchange", routed);
  });
}

/**
 * Keeps the document in the app's colour scheme: the app marked it before the page ran
 * (appearance.js) and says when the scheme changes.
 */
export function followAppearance(html: HTMLElement, bridge: Bridge): void {
  void bridge
    .listen("appearance-changed", ({ payload }) => {
      html.dataset.theme = payload;
    })
    .catch(() => {});
}

/** Renders into `root`; resolves once the os is recorded or app_info has failed (ignored). */
export async function startPage(root: HTMLElement, hash: string, bridge: Bridge): Promise<void> {
  const route = parseHash(hash);
  const html = root.ownerDocument.documentElement;
  followAppearance(html, bridge);
  html.dataset.page = route.page;
  if (kFloatingPages.includes(route.page)) html.classList.add("floating");
  render(
    <ToastProvider>
      <Page route={route} bridge={bridge} />
    </ToastProvider>,
    root,
  );
  try {
    const info = await bridge.invoke("app_info");
    html.dataset.os = info.os;
    await startErrorReporting(info);
  } catch {
    // Without the os name the page keeps its default look.
  }
}

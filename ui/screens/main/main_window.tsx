// The main window: the page of its current route beside the sidebar, or the first-run setup
// across the whole window. The route changes only by navigation: the "navigate" event of the
// native side, or an entry chosen in the window (which clears the banner and the selection).
import { useCallback, useState } from "preact/hooks";
import "./main.css";
import type { Bridge, CallArgs } from "../../bridge/bridge";
import type { CommandName } from "../../bridge/channel";
import { parseMainRoute, type MainRoute, type MainRouteName } from "../../routes";
import { Icon, type IconName } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { failureText } from "../common/failures";
import { useAppInfo, useEvent, useSettings } from "../common/hooks";
import { ToastProvider, useToasts } from "../common/toasts";
import { Feedback } from "./feedback";
import { Settings } from "./settings/settings";
import { Timeline } from "./timeline";
import { Welcome } from "./welcome";

const kEntries: readonly {
  route: MainRouteName;
  label: string;
  icon: IconName;
}[] = [
  { route: "timeline", label: "Captures", icon: "stack" },
  { route: "settings", label: "Settings", icon: "settings" },
];

function Sidebar({
  bridge,
  route,
  onNavigate,
}: {
  bridge: Bridge;
  route: MainRouteName;
  onNavigate: (route: MainRouteName) => void;
}) {
  const { showToast } = useToasts();
  const shortcut = useSettings(bridge).settings?.captureShortcut ?? "";
  const os = useAppInfo(bridge)?.os ?? "";

  const run = <K extends CommandName>(command: K, ...args: CallArgs<K>) =>
    bridge
      .invoke(command, ...args)
      .catch((error) => showToast({ text: failureText(error), tone: "err" }));

  return (
    <nav class="sidebar" aria-label="Vantu">
      <ul class="sidebar-entries">
        {kEntries.map(({ route: entry, label, icon }) => (
          <li key={entry}>
            <button
              type="button"
              class="sidebar-entry"
              aria-current={entry === route ? "page" : undefined}
              onClick={() => onNavigate(entry)}
            >
              <Icon name={icon} /> {label}
            </button>
          </li>
        ))}
      </ul>
      <div class="sidebar-actions">
        <button
          type="button"
          class="btn btn-primary sidebar-capture"
          onClick={() => void run("start_capture", { mode: "single" })}
        >
          <Icon name="capture" /> Capture{" "}
          {shortcut && <KeyCaps accelerator={shortcut} os={os} variant="on-accent" />}
        </button>
        <button type="button" class="btn" onClick={() => void run("open_documents")}>
          <Icon name="file" /> Read a document
        </button>
        <button
          type="button"
          class="sidebar-entry small"
          aria-current={route === "feedback" ? "page" : undefined}
          onClick={() => onNavigate("feedback")}
        >
          <Icon name="message" /> Send feedback
        </button>
      </div>
    </nav>
  );
}

function RoutePage({
  bridge,
  route,
  onDismissBanner,
}: {
  bridge: Bridge;
  route: MainRoute;
  onDismissBanner: () => void;
}) {
  switch (route.name) {
    case "settings":
      return <Settings bridge={bridge} banner={route.banner} />;
    case "feedback":
      return <Feedback bridge={bridge} />;
    case "welcome":
    case "timeline":
      return (
        <Timeline
          bridge={bridge}
          banner={route.banner}
          select={route.select}
          onDismissBanner={onDismissBanner}
        />
      );
  }
}

export function MainWindow({ start, bridge }: { start: string; bridge: Bridge }) {
  const [route, setRoute] = useState(() => parseMainRoute(start));
  const navigate = useCallback(
    (name: MainRouteName) => setRoute({ name, banner: null, select: null }),
    [],
  );
  useEvent(bridge, "navigate", (payload) => {
    if (typeof payload === "string") setRoute(parseMainRoute(payload));
  });

  return (
    <ToastProvider>
      {route.name === "welcome" ? (
        <Welcome bridge={bridge} onFinish={() => navigate("timeline")} />
      ) : (
        <div class="main-window">
          <Sidebar bridge={bridge} route={route.name} onNavigate={navigate} />
          <main class="content">
            <RoutePage
              bridge={bridge}
              route={route}
              onDismissBanner={() => setRoute({ ...route, banner: null })}
            />
          </main>
        </div>
      )}
    </ToastProvider>
  );
}

// The main window: the page of its current route beside the navigation. The route changes only by
// navigation: the "navigate" event of the native side, or an entry chosen in the window.
import { useEffect, useState } from "preact/hooks";
import type { Bridge, BridgeEvent } from "../../bridge/bridge";
import { parseMainRoute, type MainRoute, type MainRouteName } from "../../routes";
import { Feedback } from "./feedback";
import { Settings } from "./settings";
import { Timeline } from "./timeline";
import { Welcome } from "./welcome";

const kEntries: readonly { route: MainRouteName; label: string }[] = [
  { route: "timeline", label: "Captures" },
  { route: "settings", label: "Settings" },
  { route: "feedback", label: "Send feedback" },
];

function RoutePage({ route }: { route: MainRoute }) {
  switch (route.name) {
    case "settings":
      return <Settings banner={route.banner} />;
    case "feedback":
      return <Feedback />;
    case "welcome":
      return <Welcome />;
    case "timeline":
      return <Timeline banner={route.banner} select={route.select} />;
  }
}

export function MainWindow({ start, bridge }: { start: string; bridge: Pick<Bridge, "listen"> }) {
  const [route, setRoute] = useState(() => parseMainRoute(start));

  useEffect(() => {
    let stop: (() => void) | null = null;
    let gone = false;
    const onNavigate = ({ payload }: BridgeEvent<unknown>) => {
      if (typeof payload === "string") setRoute(parseMainRoute(payload));
    };
    bridge.listen("navigate", onNavigate).then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      () => {},
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [bridge]);

  if (route.name === "welcome") return <Welcome />;
  return (
    <div class="main-window">
      <nav class="sidebar" aria-label="Vantu">
        {kEntries.map((entry) => (
          <button
            type="button"
            key={entry.route}
            aria-current={entry.route === route.name ? "page" : undefined}
            onClick={() => setRoute({ name: entry.route, banner: null, select: null })}
          >
            {entry.label}
          </button>
        ))}
      </nav>
      <main class="content">
        <RoutePage route={route} />
      </main>
    </div>
  );
}

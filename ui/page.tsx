// The page a window shows, chosen by its hash route.
import type { Bridge } from "./bridge/bridge";
import type { PageRoute } from "./routes";
import { CollectSession } from "./screens/capture/collect";
import { Overlay } from "./screens/capture/overlay";
import { ResultPanel } from "./screens/capture/panel";
import { DocumentsWindow } from "./screens/documents/documents_window";
import { MainWindow } from "./screens/main/main_window";

export function Page({ route, bridge }: { route: PageRoute; bridge: Bridge }) {
  switch (route.page) {
    case "overlay":
      return (
        <Overlay
          mode={route.query.get("mode") ?? ""}
          denied={route.query.get("denied") === "1"}
          deniedReason={route.query.get("reason")}
          bridge={bridge}
        />
      );
    case "panel":
      return <ResultPanel captureId={route.query.get("id")} bridge={bridge} />;
    case "collect":
      return <CollectSession bridge={bridge} />;
    case "documents":
      return <DocumentsWindow bridge={bridge} />;
    case "engine":
      // The start-up work runs natively; a window on this route has nothing to draw.
      return null;
    case "main":
      return <MainWindow start={route.rest} bridge={bridge} />;
  }
}

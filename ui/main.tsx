// Entry point of every window's page.
import "./screens/common/theme.css";
import "./screens/common/elements.css";
import "./screens/capture/capture.css";
import "./index.css";
import { bridge } from "./bridge";
import { startPage } from "./page_start";

void startPage(document.getElementById("app")!, window.location.hash, bridge);

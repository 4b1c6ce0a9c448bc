// Entry point of every window's page.
import "./screens/common/theme.css";
import "./screens/common/elements.css";
import "./screens/capture/capture.css";
import "./index.css";
import { bridge } from "./bridge";
import { startHash, startPage } from "./page_start";

void startHash(window).then((hash) => startPage(document.getElementById("app")!, hash, bridge));

// The page's one bridge to the native side; screens import invoke, listen and friends from here.
import { createBridge } from "./bridge";
import { connectNative } from "./native";

export type { Bridge, BridgeEvent, EventHandler } from "./bridge";

export const bridge = createBridge(connectNative, (url, init) => fetch(url, init));
export const { invoke, listen, unlisten, emit, emit_to } = bridge;

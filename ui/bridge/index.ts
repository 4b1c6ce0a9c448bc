// The page's one bridge to the native side; screens import invoke, listen and friends from here.
import { createBridge } from "./bridge";
import { loadBytes } from "./load_bytes";
import { connectNative } from "./native";

export type { Bridge, BridgeEvent, EventHandler, Job } from "./bridge";
export type * from "./channel";

export const bridge = createBridge(connectNative, loadBytes);
export const { invoke, startJob, listen, unlisten, emit, emit_to } = bridge;

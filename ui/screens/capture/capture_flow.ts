// What happens to a selection once the user lets go: the app crops and recognises it, structures
// the lines, and the result is saved, copied (unless cleaners will run first) and handed to the
// result panel; in a collect session it goes to the collect window instead. Every step is an
// engine command; this file only orders them and decides what the user reads when one fails.
import type { Bridge } from "../../bridge/bridge";
import { kNoTextMessage, kStructureFailedMessage, reportFailure } from "../common/error_reporting";
import { failureText, type CopyResult, type Settings } from "../common/records";
import type { Rect } from "./selection";

export type OverlayMode = "single" | "collect" | "repeat";

export function overlayMode(text: string): OverlayMode {
  return text === "collect" || text === "repeat" ? text : "single";
}

export interface Failure {
  headline: string;
  sentence: string;
}

/** What the error state shows for a failure of the capture path. */
export function mapFailure(failure: unknown): Failure {
  const text = failureText(failure);
  const name = (failure as { name?: string } | null)?.name;
  if (name === "NoTextError" || text === kNoTextMessage) {
    return {
      headline: "No text found here",
      sentence: "Try a larger area, or one where the text is sharper. Nothing was copied.",
    };
  }
  if (text === kStructureFailedMessage) {
    return {
      headline: "Couldn't lay this out",
      sentence:
        "The text was read but its layout didn't check out twice in a row. Try a smaller area. Nothing was copied.",
    };
  }
  return { headline: "Couldn't read this area", sentence: text };
}

export type FlowBridge = Pick<Bridge, "invoke" | "emit" | "emit_to">;

/** How long each step took, in milliseconds, for the benchmark's split. */
export type StepTimes = Record<string, number>;

/**
 * Reads the selection `rect` of an overlay `view` wide and high and carries the result to its end.
 * Resolves once the part went to the collect window or the panel was asked for; rejects with the
 * failure, already reported, when any step fails (a capture saved before that stays saved).
 */
export async function readSelection(
  bridge: FlowBridge,
  mode: OverlayMode,
  rect: Rect,
  view: { width: number; height: number },
  times: StepTimes = {},
): Promise<void> {
  let started = performance.now();
  const lap = (step: string) => {
    const now = performance.now();
    times[step] = now - started;
    started = now;
  };
  try {
    await bridge.invoke("save_setting", {
      key: "lastRegion",
      value: { ...rect, viewW: view.width, viewH: view.height },
    });
    const selection = await bridge.invoke("capture_selection", {
      ...rect,
      viewWidth: view.width,
    });
    lap("crop and recognition");
    // The app stamps the part with the model's id and version as it structures it.
    const part = await bridge.invoke("structure_capture", { selection });
    lap("structuring");
    if (mode === "collect") {
      await bridge.emit_to("collect", "collect-region", part);
      await bridge.invoke("close_overlay");
      return;
    }
    const settings = await bridge.invoke("load_settings");
    const id = await bridge.invoke("save_capture", {
      parts: [part],
      format: settings.defaultFormat,
      kind: "capture",
    });
    lap("save");
    if (settings.cleaners.length > 0) {
      await saveAutoCopy(bridge, id, "cleaning", null);
    } else {
      await copyNow(bridge, id, settings);
    }
    lap("copy");
    await Promise.all([
      bridge.emit("captures-changed"),
      bridge.invoke("show_panel", { captureId: id, selection: rect }),
    ]);
    lap("panel shown");
  } catch (failure) {
    reportFailure(failure);
    throw failure;
  }
}

async function copyNow(bridge: FlowBridge, id: number, settings: Settings) {
  let result: CopyResult | null;
  try {
    result = await bridge.invoke("copy_captures", {
      ids: [id],
      format: settings.defaultFormat,
    });
  } catch {
    result = null;
  }
  if (result === null) await saveAutoCopy(bridge, id, "error", null);
  else if (result.copied) await saveAutoCopy(bridge, id, "copied", null);
  else await saveAutoCopy(bridge, id, result.reason, result.message);
}

function saveAutoCopy(bridge: FlowBridge, id: number, auto: string, message: string | null) {
  return bridge.invoke("save_setting", { key: "lastAutoCopy", value: { id, auto, message } });
}

// What happens to a selection once the user lets go: the app reads it (crop, recognition,
// structuring, and for a single capture the save and the copy) in one job, `read_selection`; the
// page then hands the result over, to the result panel or, in a collect session, to the collect
// window. The job tells each stage as it begins, so the overlay can say what the wait is for. This
// file also decides what the user reads while it waits and when the capture fails.
import { failureCode, type Bridge } from "../../bridge/bridge";
import type { CaptureStage } from "../../bridge/records";
import { reportFailure } from "../common/error_reporting";
import { failureText } from "../common/failures";
import type { Rect } from "./selection";

export type OverlayMode = "single" | "collect" | "repeat";

export function overlayMode(text: string): OverlayMode {
  return text === "collect" || text === "repeat" ? text : "single";
}

/** What the overlay says while the capture is busy with each stage. */
export const kStageTexts: Record<CaptureStage, string> = {
  reading: "Reading the text",
  "loading-model": "Loading the model",
  "laying-out": "Laying out the text",
};

export interface Failure {
  headline: string;
  sentence: string;
}

/** What the error state shows for a failure of the capture path. */
export function mapFailure(failure: unknown): Failure {
  switch (failureCode(failure)) {
    case "no_text":
      return {
        headline: "No text found here",
        sentence: "Try a larger area, or one where the text is sharper. Nothing was copied.",
      };
    case "structure_failed":
      return {
        headline: "Couldn't lay this out",
        sentence:
          "The text was read but its layout didn't check out twice in a row. Try a smaller area. Nothing was copied.",
      };
    default:
      return { headline: "Couldn't read this area", sentence: failureText(failure) };
  }
}

export type FlowBridge = Pick<Bridge, "invoke" | "startJob" | "emit" | "emit_to" | "listen">;

/**
 * Reads the selection `rect` of an overlay `view` wide and high and carries the result to its end,
 * telling `onStage` each stage of the reading as the app reports it. Resolves once the part went to
 * the collect window or the panel was asked for; rejects with the failure, already reported, when
 * the reading fails (a capture saved before that stays saved).
 */
export async function readSelection(
  bridge: FlowBridge,
  mode: OverlayMode,
  rect: Rect,
  view: { width: number; height: number },
  onStage: (stage: CaptureStage) => void = () => {},
): Promise<void> {
  try {
    const job = bridge.startJob("read_selection", {
      ...rect,
      viewWidth: view.width,
      viewHeight: view.height,
      mode,
    });
    // Progress events of a job go to this page only and carry the job's id.
    const listening = bridge
      .listen("capture-progress", ({ payload }) => {
        if (payload?.jobId === job.id) onStage(payload.stage);
      })
      .catch(() => () => {});
    const read = await job.result.finally(async () => (await listening)());
    if ("part" in read) {
      await bridge.emit_to("collect", "collect-region", read.part);
      await bridge.invoke("close_overlay");
      return;
    }
    await Promise.all([
      bridge.emit("captures-changed"),
      bridge.invoke("show_panel", { captureId: read.captureId, selection: rect }),
    ]);
  } catch (failure) {
    reportFailure(failure);
    throw failure;
  }
}

// Reading a document in the app: the page hands over the file's path (never its bytes) and the
// app reads, structures and saves it in one job, answering what the window shows of it (never the
// document's tree). Progress arrives as events to this window, and `cancel_job` stops the reading
// before anything is saved.
import type { Bridge } from "../../bridge/bridge";
import type { SavedDocument } from "../../bridge/channel";
import type { ReadingProgress, ChosenFile } from "../../bridge/records";
import type { Failure } from "./document_texts";

export const kReadingProgressEvent = "reading-progress";

export interface ReadingJob {
  result: Promise<SavedDocument>;
  cancel: () => void;
}

type ReadingBridge = Pick<Bridge, "listen" | "startJob">;

export function readDocumentFile(
  bridge: ReadingBridge,
  file: ChosenFile,
  onProgress: (progress: ReadingProgress) => void,
): ReadingJob {
  const job = bridge.startJob("read_document_file", { path: file.path });
  // Progress events of a job go to this window only and carry the job's id.
  const listening = bridge
    .listen(kReadingProgressEvent, ({ payload }) => {
      if (payload?.jobId === job.id) onProgress(payload);
    })
    .catch(() => () => {});
  const result = job.result.finally(async () => (await listening)());
  return { result, cancel: () => void job.cancel().catch(() => {}) };
}

/** A rejection as a failure: a named error with its code, or a message string. */
export function toFailure(rejection: unknown): Failure {
  if (typeof rejection === "string") return { message: rejection };
  if (rejection && typeof rejection === "object" && "message" in rejection) {
    const { name, code, message } = rejection as {
      name?: unknown;
      code?: unknown;
      message: unknown;
    };
    return {
      name: typeof name === "string" ? name : undefined,
      code: typeof code === "string" ? code : undefined,
      message: typeof message === "string" ? message : "",
    };
  }
  return { message: "" };
}

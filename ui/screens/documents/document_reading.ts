// Reading a document in the app: the page hands over the file's path (never its bytes) and the
// native reader answers the document's capture part. Progress arrives as events to this window,
// and `cancel_job` stops the reading.
import type { Bridge } from "../../bridge/bridge";
import type { CapturePart } from "../common/records";
import type { Failure, ReadingProgress } from "./document_texts";

export const kReadingProgressEvent = "reading-progress";

/** What a dropped or chosen file reaches the page as (the event "file-chosen"). */
export interface ChosenFile {
  path: string;
  name: string;
  size: number;
}

export interface ReadingJob {
  result: Promise<CapturePart>;
  cancel: () => void;
}

type ReadingBridge = Pick<Bridge, "invoke" | "listen">;

let nextJob = 1;

export function readDocumentFile(
  bridge: ReadingBridge,
  file: ChosenFile,
  onProgress: (progress: ReadingProgress) => void,
): ReadingJob {
  const job = `read_document_file-${nextJob++}`;
  const listening = bridge
    .listen<ReadingProgress & { job?: string }>(kReadingProgressEvent, ({ payload }) => {
      if (payload && (payload.job === undefined || payload.job === job)) onProgress(payload);
    })
    .catch(() => () => {});
  const result = bridge
    .invoke<CapturePart>("read_document_file", { path: file.path, job })
    .finally(async () => (await listening)());
  return { result, cancel: () => void bridge.invoke("cancel_job", { job }).catch(() => {}) };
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

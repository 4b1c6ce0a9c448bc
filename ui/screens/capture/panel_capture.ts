// The capture the result panel shows: loaded by id with the copy outcome the overlay left for it
// ("lastAutoCopy"), which either says how the copy went or asks the panel to clean and copy.
import { useEffect, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { CaptureRecord } from "../../bridge/records";
import { failureText } from "../common/failures";
import { formatName } from "../common/formats";
import type { CopyMessage } from "../common/hooks";

export interface PanelCapture {
  capture: CaptureRecord | null;
  setCapture: (capture: CaptureRecord) => void;
  /** Why there is no capture to show, once that is known. */
  unavailable: string | null;
  /** What the chip says of the overlay's copy. */
  firstChip: CopyMessage;
  /** The overlay left the copy to the panel: clean, then copy. */
  cleanFirst: boolean;
}

export function usePanelCapture(bridge: Pick<Bridge, "invoke">, id: number): PanelCapture {
  const [capture, setCapture] = useState<CaptureRecord | null>(null);
  const [unavailable, setUnavailable] = useState<string | null>(null);
  const [firstChip, setFirstChip] = useState<CopyMessage>(null);
  const [cleanFirst, setCleanFirst] = useState(false);

  useEffect(() => {
    let gone = false;
    // Both at once: the panel is painted after the slower answer, not after their sum.
    Promise.all([bridge.invoke("get_capture", { id }), bridge.invoke("read_last_auto_copy")]).then(
      ([record, last]) => {
        if (gone) return;
        if (!record) return setUnavailable("It may have been deleted from your captures.");
        setCapture(record);
        if (!last || last.id !== record.id) return;
        if (last.auto === "cleaning") setCleanFirst(true);
        else if (last.auto === "copied")
          setFirstChip({ tone: "ok", text: `Copied as ${formatName(record.format)}` });
        else setFirstChip({ tone: "warn", text: last.message ?? "Not copied" });
      },
      (failure) => !gone && setUnavailable(failureText(failure)),
    );
    return () => {
      gone = true;
    };
  }, [bridge, id]);

  return { capture, setCapture, unavailable, firstChip, cleanFirst };
}

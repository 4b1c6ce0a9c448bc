// The result panel shown beside a selection once its text is on the clipboard.
import { ScreenFrame } from "../common/placeholder";

export function ResultPanel({ captureId }: { captureId: string | null }) {
  return (
    <ScreenFrame title="Result panel">
      {captureId && <p data-capture-id={captureId}>Capture {captureId}</p>}
    </ScreenFrame>
  );
}

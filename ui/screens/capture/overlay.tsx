// The capture overlay that covers one display while the user drags a rectangle.
import { ScreenFrame } from "../common/placeholder";

export function Overlay({ mode, denied }: { mode: string; denied: boolean }) {
  return (
    <ScreenFrame title="Capture overlay">
      <p data-mode={mode}>{denied ? "Screen recording is not allowed." : `Mode: ${mode}`}</p>
    </ScreenFrame>
  );
}

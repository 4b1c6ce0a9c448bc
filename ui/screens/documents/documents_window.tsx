// The documents window that reads a file into structured text.
import { ScreenFrame } from "../common/placeholder";

export function DocumentsWindow() {
  return <ScreenFrame title="Documents" />;
}

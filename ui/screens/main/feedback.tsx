// The feedback page of the main window.
import { ScreenFrame } from "../common/placeholder";

export function Feedback() {
  return <ScreenFrame title="Send feedback" />;
}

// The first-run setup, shown across the whole main window.
import { ScreenFrame } from "../common/placeholder";

export function Welcome() {
  return <ScreenFrame title="Welcome to Vantu" />;
}

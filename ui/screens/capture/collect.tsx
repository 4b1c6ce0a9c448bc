// The collect window that gathers several areas into one document.
import { ScreenFrame } from "../common/placeholder";

export function CollectSession() {
  return <ScreenFrame title="Collect session" />;
}

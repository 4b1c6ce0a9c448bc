// The version, the system, and the way to the privacy page.
import type { Bridge } from "../../../bridge/bridge";
import type { AppInfo } from "../../../bridge/records";
import { Icon } from "../../common/icons";
import { Group, Row } from "./settings_layout";

/** Where the privacy page lives on the maker's web site. */
export const kPrivacyUrl = "https://vantu.app/privacy";

const kSystemNames: Record<string, string> = { macos: "macOS", windows: "Windows", linux: "Linux" };

export function AboutSection({ bridge, info }: { bridge: Bridge; info: AppInfo }) {
  const systemName = kSystemNames[info.os] ?? info.os;
  return (
    <Group title="About">
      <Row
        title={`Vantu ${info.version}`}
        hint={`${systemName}. What you capture never leaves this device.`}
      >
        <button
          type="button"
          class="btn btn-quiet"
          onClick={() => void bridge.invoke("open_url", { url: kPrivacyUrl })}
        >
          Privacy <Icon name="open" size={14} />
        </button>
      </Row>
    </Group>
  );
}

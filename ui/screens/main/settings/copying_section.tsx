// The format new captures are copied in.
import type { Format } from "../../../bridge/records";
import { formatHint, formatTab, kFormats } from "../../common/formats";
import { SegmentedControl } from "../../common/segmented_control";
import type { SettingsEditor } from "./settings_editor";
import { Group, Row } from "./settings_layout";

export function CopyingSection({ editor }: { editor: SettingsEditor }) {
  const { defaultFormat } = editor.settings;
  return (
    <Group title="Copying">
      <Row title="Copy new captures as" hint={formatHint(defaultFormat)}>
        <SegmentedControl
          label="Default format"
          behaviour="radio"
          value={defaultFormat}
          options={kFormats.map((format) => ({ value: format, label: formatTab(format) }))}
          onChange={(value: Format) => void editor.change("defaultFormat", value)}
        />
      </Row>
    </Group>
  );
}

// The format tabs every capture screen shows above its preview.
import { formatTab, kFormats } from "./formats";
import type { Format } from "../../bridge/records";
import { SegmentedControl } from "./segmented_control";

const kOptions = kFormats.map((format) => ({ value: format, label: formatTab(format) }));

export const kFormatTabPrefix = "format-tab";

export function FormatTabs({
  value,
  onChange,
}: {
  value: Format;
  onChange: (format: Format) => void;
}) {
  return (
    <SegmentedControl
      label="Output format"
      value={value}
      options={kOptions}
      onChange={onChange}
      idPrefix={kFormatTabPrefix}
    />
  );
}

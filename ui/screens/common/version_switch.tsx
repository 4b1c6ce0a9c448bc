// Switches a capture's shown version between its cleaned text and its original.
import { SegmentedControl } from "./segmented_control";

export type Version = "cleaned" | "original";

const kOptions = [
  { value: "cleaned" as const, label: "Cleaned" },
  { value: "original" as const, label: "Original" },
];

export function VersionSwitch({
  value,
  onChange,
}: {
  value: Version;
  onChange: (version: Version) => void;
}) {
  return (
    <SegmentedControl
      label="Version"
      value={value}
      options={kOptions}
      onChange={onChange}
      behaviour="radio"
    />
  );
}

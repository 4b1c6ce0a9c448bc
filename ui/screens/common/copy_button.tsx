// The copy button of the result panel and the documents window: "Copy " with the format's name
// and the key caps of Command+C, or a check mark and "Copied" just after a copy.
import type { Format } from "../../bridge/records";
import { formatName } from "./formats";
import { Icon } from "./icons";
import { KeyCaps } from "./key_caps";

export function CopyButton({
  format,
  os,
  justCopied,
  disabled,
  onCopy,
}: {
  format: Format;
  os: string;
  justCopied: boolean;
  disabled: boolean;
  onCopy: () => void;
}) {
  return (
    <button type="button" class="btn btn-primary btn-wide" disabled={disabled} onClick={onCopy}>
      {justCopied ? (
        <>
          <Icon name="check" /> Copied
        </>
      ) : (
        <>
          {`Copy ${formatName(format)}`}{" "}
          <KeyCaps accelerator="CommandOrControl+C" os={os} variant="on-accent" />
        </>
      )}
    </button>
  );
}

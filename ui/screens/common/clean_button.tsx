// The Clean button and its pop-over: the cleaners to run before copying, each with a switch, and
// an optional action that cleans at once.
import { useEffect, useRef, useState } from "preact/hooks";
import { inCatalogueOrder, kCleaners } from "./cleaners";
import { useEscapeFirst } from "./escape_first";
import { Icon } from "./icons";
import { Switch } from "./switch";

/** The five cleaners in catalogue order, each with a switch; a change gives the new chosen list. */
export function CleanersList({
  chosen,
  onChange,
}: {
  chosen: readonly string[];
  onChange: (cleaners: string[]) => void;
}) {
  function toggle(id: string, on: boolean) {
    onChange(inCatalogueOrder(on ? [...chosen, id] : chosen.filter((other) => other !== id)));
  }
  return (
    <ul class="cleaner-list">
      {kCleaners.map((cleaner) => (
        <li key={cleaner.id} class="cleaner">
          <div class="cleaner-text">
            <span class="cleaner-label">{cleaner.label}</span>
            <span class="cleaner-detail">{cleaner.detail}</span>
          </div>
          <Switch
            checked={chosen.includes(cleaner.id)}
            label={cleaner.label}
            onChange={(on) => toggle(cleaner.id, on)}
          />
        </li>
      ))}
    </ul>
  );
}

export function CleanButton({
  chosen,
  onChange,
  disabled = false,
  onApply,
  applyLabel = "Clean again",
}: {
  chosen: readonly string[];
  onChange: (cleaners: string[]) => void;
  disabled?: boolean;
  onApply?: () => void;
  applyLabel?: string;
}) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useEscapeFirst(open, () => setOpen(false));

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener("mousedown", onPress, true);
    return () => window.removeEventListener("mousedown", onPress, true);
  }, [open]);

  useEffect(() => {
    if (disabled) setOpen(false);
  }, [disabled]);

  return (
    <div class="clean" ref={root}>
      <button
        type="button"
        class="btn btn-quiet clean-button"
        aria-expanded={open}
        aria-haspopup="dialog"
        disabled={disabled}
        onClick={() => setOpen(!open)}
      >
        <Icon name="wand" />
        {chosen.length > 0 ? (
          <>
            {"Clean "}
            <span class="badge">{chosen.length}</span>
          </>
        ) : (
          "Clean"
        )}
      </button>
      {open && (
        <div class="popover" role="dialog" aria-label="Clean before copying">
          <h2 class="popover-heading">Clean before copying</h2>
          <p class="popover-note">On this device. Rewriting takes a little longer.</p>
          <CleanersList chosen={chosen} onChange={onChange} />
          {onApply && (
            <button
              type="button"
              class="btn btn-primary btn-wide"
              onClick={() => {
                setOpen(false);
                onApply();
              }}
            >
              {applyLabel}
            </button>
          )}
        </div>
      )}
    </div>
  );
}

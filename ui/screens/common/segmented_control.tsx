// A segmented control: a sunken track of options with a raised thumb under the chosen one. As
// tabs or as radio buttons; either way only the chosen option is a Tab stop and the arrow keys
// move the choice, wrapping at the ends.
import { useRef } from "preact/hooks";

export interface SegmentOption<T extends string> {
  value: T;
  label: string;
}

export function SegmentedControl<T extends string>({
  label,
  value,
  options,
  onChange,
  behaviour = "tabs",
  idPrefix,
}: {
  label: string;
  value: T;
  options: readonly SegmentOption<T>[];
  onChange: (value: T) => void;
  behaviour?: "tabs" | "radio";
  /** Gives tabs ids ("{prefix}-{value}") so a tab panel can name the tab that labels it. */
  idPrefix?: string;
}) {
  const track = useRef<HTMLDivElement>(null);
  const chosen = Math.max(
    0,
    options.findIndex((option) => option.value === value),
  );
  const tabs = behaviour === "tabs";

  function select(index: number) {
    const next = options[(index + options.length) % options.length];
    onChange(next.value);
    const buttons = track.current?.querySelectorAll<HTMLButtonElement>("[data-segment]");
    buttons?.[(index + options.length) % options.length]?.focus();
  }

  function onKeyDown(event: KeyboardEvent) {
    if (event.key === "ArrowLeft") select(chosen - 1);
    else if (event.key === "ArrowRight") select(chosen + 1);
    else return;
    event.preventDefault();
  }

  return (
    <div
      ref={track}
      class="segmented"
      role={tabs ? "tablist" : "radiogroup"}
      aria-label={label}
      onKeyDown={onKeyDown}
      style={{ "--segments": options.length, "--chosen": chosen }}
    >
      <span class="segmented-thumb" aria-hidden="true" />
      {options.map((option) => {
        const selected = option.value === value;
        return (
          <button
            type="button"
            key={option.value}
            data-segment
            id={idPrefix ? `${idPrefix}-${option.value}` : undefined}
            role={tabs ? "tab" : "radio"}
            aria-selected={tabs ? selected : undefined}
            aria-checked={tabs ? undefined : selected}
            tabIndex={selected ? 0 : -1}
            class={selected ? "segment segment-chosen" : "segment"}
            onClick={() => onChange(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

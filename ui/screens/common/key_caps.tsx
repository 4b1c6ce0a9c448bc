// Key caps: an accelerator drawn as one small key per label, the way the platform writes it.
import { displayAccelerator } from "./accelerator_display";

export type KeyCapsVariant = "plain" | "on-accent" | "on-dark";

export function KeyCaps({
  accelerator,
  os,
  variant = "plain",
}: {
  accelerator: string;
  os: string;
  variant?: KeyCapsVariant;
}) {
  return (
    <span
      class={`key-caps key-caps-${variant}`}
      role="img"
      aria-label={accelerator.replaceAll("+", " ")}
    >
      {displayAccelerator(accelerator, os).map((label, index) => (
        <kbd key={index} aria-hidden="true">
          {label}
        </kbd>
      ))}
    </span>
  );
}

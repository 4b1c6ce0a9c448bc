// The pieces every settings section is drawn with: a group with its heading and card, a row with
// its title, hint and control, and the banner of a failure.
import type { ComponentChildren } from "preact";
import { Icon } from "../../common/icons";

export function Group({ title, children }: { title: string; children: ComponentChildren }) {
  const id = `group-${title.toLowerCase().replace(/\W+/g, "-")}`;
  return (
    <section class="settings-group" aria-labelledby={id}>
      <h2 id={id}>{title}</h2>
      <div class="settings-card">{children}</div>
    </section>
  );
}

export function Row({
  title,
  hint,
  children,
}: {
  title: string;
  hint?: ComponentChildren;
  children?: ComponentChildren;
}) {
  return (
    <div class="settings-row">
      <div class="settings-row-text">
        <div class="settings-row-title">{title}</div>
        {hint && <div class="settings-row-hint muted">{hint}</div>}
      </div>
      {children && <div class="settings-row-control">{children}</div>}
    </div>
  );
}

export function Banner({ text }: { text: string }) {
  return (
    <div class="banner" role="alert">
      <Icon name="alert" />
      <p>{text}</p>
    </div>
  );
}

/** Where the app lives while no window is open, in the words of the system. */
export const trayPlace = (os: string) => (os === "macos" ? "menu bar" : "system tray");

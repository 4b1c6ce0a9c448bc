// The state card: the one way screens show an empty, waiting or failed state.
import type { ComponentChildren } from "preact";
import { Icon, type IconName } from "./icons";

export interface CardAction {
  label: string;
  onClick: () => void;
  busy?: boolean;
}

export function StateCard({
  icon,
  headline,
  sentence,
  action,
  role = "status",
  children,
}: {
  icon?: IconName;
  headline: string;
  sentence: string;
  action?: CardAction;
  role?: "status" | "alert";
  /** Further buttons, after the action. */
  children?: ComponentChildren;
}) {
  const shown = icon ?? (role === "alert" ? "alert" : "capture");
  return (
    <div class={`state-card state-card-${role}`} role={role}>
      <span class="state-card-icon">
        <Icon name={shown} size={32} />
      </span>
      <h2 class="state-card-headline">{headline}</h2>
      <p class="state-card-sentence">{sentence}</p>
      {(action || children) && (
        <div class="state-card-actions">
          {action && (
            <button
              type="button"
              class="btn btn-primary"
              disabled={action.busy}
              aria-busy={action.busy ? "true" : undefined}
              onClick={action.onClick}
            >
              <span class="btn-label">{action.label}</span>
              {action.busy && <span class="spinner" aria-hidden="true" />}
            </button>
          )}
          {children}
        </div>
      )}
    </div>
  );
}

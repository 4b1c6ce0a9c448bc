// The cards the overlay shows instead of the screenshot: screen recording not allowed, the model
// missing, or a failed capture with "Try again".
import type { Bridge } from "../../bridge/bridge";
import { StateCard } from "../common/state_card";
import type { Failure, OverlayMode } from "./capture_flow";
import { deniedTexts } from "./platform_texts";

export type CardState =
  { name: "denied" } | { name: "no-model" } | { name: "error"; failure: Failure };

export function OverlayCard({
  state,
  os,
  deniedReason,
  mode,
  bridge,
  close,
}: {
  state: CardState;
  os: string;
  deniedReason: string | null;
  mode: OverlayMode;
  bridge: Pick<Bridge, "invoke">;
  close: () => void;
}) {
  const notNow = (
    <button type="button" class="btn" onClick={close}>
      Not now
    </button>
  );
  if (state.name === "denied") {
    const texts = deniedTexts(os, deniedReason);
    return (
      <StateCard
        icon="shield"
        headline={texts.headline}
        sentence={texts.sentence}
        action={{
          label: texts.action,
          onClick: () =>
            void (
              texts.does === "open_settings"
                ? bridge.invoke("open_screen_settings")
                : bridge.invoke("start_capture", { mode: mode === "repeat" ? "single" : mode })
            ).catch(close),
        }}
      >
        {notNow}
      </StateCard>
    );
  }
  if (state.name === "no-model") {
    return (
      <StateCard
        icon="download"
        headline="One more step"
        sentence="Vantu needs its reading model before it can capture. It's a one-time download that runs on this device."
        action={{
          label: "Set it up",
          onClick: () =>
            void bridge
              .invoke("open_main", { route: "welcome" })
              .catch(() => {})
              .finally(close),
        }}
      >
        {notNow}
      </StateCard>
    );
  }
  return (
    <StateCard
      role="alert"
      headline={state.failure.headline}
      sentence={state.failure.sentence}
      action={{
        label: "Try again",
        onClick: () =>
          void bridge
            .invoke("start_capture", { mode: mode === "repeat" ? "single" : mode })
            .catch(close),
      }}
    >
      <button type="button" class="btn" onClick={close}>
        Close
      </button>
    </StateCard>
  );
}

// What one step of the first-run setup says and offers: the model's download (with its progress),
// the screen recording permission on macOS, and the first capture.
import type { Bridge } from "../../bridge/bridge";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { ProgressBar } from "../common/progress_bar";
import { downloadView, formatGigabytes, type ModelDownload } from "./model_download";
import type { WelcomeStep } from "./welcome_steps";

export function StepBody({
  step,
  bridge,
  download,
  shortcut,
  os,
}: {
  step: WelcomeStep;
  bridge: Pick<Bridge, "invoke">;
  download: ModelDownload;
  shortcut: string;
  os: string;
}) {
  switch (step.id) {
    case "model": {
      if (step.done) return <p>Installed and checked. It works offline from now on.</p>;
      const { model, progress, downloading, error } = download;
      const view = downloadView(model, progress, downloading);
      return (
        <>
          <p>
            A one-time download of {formatGigabytes(model?.size ?? 0)}. It's what turns the text it
            reads into headings, lists and tables.
          </p>
          {downloading || progress ? (
            <div class="download-progress">
              <ProgressBar value={view.value} label="Model download" />
              <p class="muted">{view.text ?? "Starting…"}</p>
            </div>
          ) : (
            <button type="button" class="btn btn-primary" onClick={() => void download.download()}>
              <Icon name="download" /> {error ? "Try again" : "Download"}
            </button>
          )}
          {error && (
            <p class="field-error" role="alert">
              {error}
            </p>
          )}
        </>
      );
    }
    case "permission":
      if (step.done)
        return <p>Allowed. Vantu only looks at the screen when you press the shortcut.</p>;
      return (
        <>
          <p>
            macOS asks before any app can read the screen. Turn on Vantu in the list, then come back
            here.
          </p>
          <button
            type="button"
            class="btn"
            onClick={() => void bridge.invoke("open_screen_settings").catch(() => {})}
          >
            Open System Settings
          </button>
        </>
      );
    case "try":
      if (step.done) return <p>That's it. Your captures are in the Captures list.</p>;
      return (
        <p>
          Press {shortcut ? <KeyCaps accelerator={shortcut} os={os} /> : "the shortcut"} and drag
          over any text on screen. This window works too.
        </p>
      );
  }
}

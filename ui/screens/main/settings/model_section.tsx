// The reading model: installed and verified, or its one-time download with live progress; and how
// long it stays loaded after a capture.
import type { KeepModelLoaded } from "../../../bridge/records";
import { Icon } from "../../common/icons";
import { ProgressBar } from "../../common/progress_bar";
import { downloadView, formatGigabytes, useModelDownload } from "../model_download";
import type { SettingsEditor } from "./settings_editor";
import { Group, Row } from "./settings_layout";

const kKeepChoices: readonly { value: KeepModelLoaded; label: string }[] = [
  { value: "1m", label: "1 minute" },
  { value: "5m", label: "5 minutes" },
  { value: "30m", label: "30 minutes" },
  { value: "quit", label: "Until Vantu quits" },
  { value: "never", label: "Never" },
];

export function ModelSection({ editor }: { editor: SettingsEditor }) {
  const { model, progress, downloading, error, download } = useModelDownload(editor.bridge);
  if (!model && !error) return null;
  const view = downloadView(model, progress, downloading);
  const label = model?.state === "partial" ? "Resume download" : error ? "Try again" : "Download";
  return (
    <Group title="Reading model">
      {model?.state === "ready" ? (
        <Row title="Installed and verified" hint={`${model.id}, ${model.version}. Works offline.`}>
          <span class="badge ok">
            <Icon name="check" size={14} /> Ready
          </span>
        </Row>
      ) : (
        <Row
          title="Not installed"
          hint={`Capture needs this one-time download (${formatGigabytes(
            model?.size ?? 0,
          )}). It's checked against a fingerprint before use.`}
        >
          {!view.running && (
            <button type="button" class="btn btn-primary" onClick={() => void download()}>
              <Icon name="download" /> {label}
            </button>
          )}
        </Row>
      )}
      {view.running && (
        <div class="download-progress">
          <ProgressBar value={view.value} label="Model download" />
          <p class="muted">{view.text ?? "Starting…"}</p>
        </div>
      )}
      {error && (
        <p class="field-error" role="alert">
          {error}
        </p>
      )}
      <Row
        title="Keep the reading model loaded"
        hint="A loaded model answers sooner; it holds a few gigabytes of memory meanwhile."
      >
        <select
          class="select"
          aria-label="Keep the reading model loaded"
          value={editor.settings.keepModelLoaded}
          onChange={(event) =>
            void editor.change("keepModelLoaded", event.currentTarget.value as KeepModelLoaded)
          }
        >
          {kKeepChoices.map((choice) => (
            <option value={choice.value} key={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </Row>
    </Group>
  );
}

// The reading model: installed and verified, or its one-time download with live progress.
import type { Bridge } from "../../../bridge/bridge";
import { Icon } from "../../common/icons";
import { ProgressBar } from "../../common/progress_bar";
import { downloadView, formatGigabytes, useModelDownload } from "../model_download";
import { Group, Row } from "./settings_layout";

export function ModelSection({ bridge }: { bridge: Bridge }) {
  const { model, progress, downloading, error, download } = useModelDownload(bridge);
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
    </Group>
  );
}

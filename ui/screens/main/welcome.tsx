// The first-run setup, across the whole main window: the reading model's download, the screen
// recording permission on macOS, and a first capture. Every step shows live state; only finishing
// writes anything ("onboarded").
import { useCallback, useEffect, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { failureText } from "../common/failures";
import { useAppInfo, useEvent, useSettings } from "../common/hooks";
import { Icon } from "../common/icons";
import { AppIcon } from "./app_icon";
import { useModelDownload } from "./model_download";
import { StepBody } from "./welcome_step";
import { welcomeSteps, type Permission } from "./welcome_steps";

const kPermissionPollMs = 1500;

// Whether the screen may be read, looked at again every so often while macOS denies it.
function usePermission(bridge: Pick<Bridge, "invoke">): Permission {
  const [permission, setPermission] = useState<Permission>("not_required");
  useEffect(() => {
    bridge.invoke("screen_permission").then(setPermission, () => {});
  }, [bridge]);
  useEffect(() => {
    if (permission !== "denied") return;
    const timer = setInterval(() => {
      bridge.invoke("screen_permission").then(setPermission, () => {});
    }, kPermissionPollMs);
    return () => clearInterval(timer);
  }, [bridge, permission]);
  return permission;
}

// Whether anything has been captured yet, kept as captures change.
function useHasCapture(bridge: Pick<Bridge, "invoke" | "listen">): boolean {
  const [hasCapture, setHasCapture] = useState(false);
  const check = useCallback(() => {
    bridge.invoke("list_timeline", { limit: 1 }).then(
      (rows) => setHasCapture(rows.length > 0),
      () => {},
    );
  }, [bridge]);
  useEffect(check, [check]);
  useEvent(bridge, "captures-changed", check);
  return hasCapture;
}

export function Welcome({ bridge, onFinish }: { bridge: Bridge; onFinish: () => void }) {
  const download = useModelDownload(bridge);
  const permission = usePermission(bridge);
  const hasCapture = useHasCapture(bridge);
  const os = useAppInfo(bridge)?.os ?? "";
  const shortcut = useSettings(bridge).settings?.captureShortcut ?? "";
  const [finishError, setFinishError] = useState<string | null>(null);

  const finish = async () => {
    try {
      await bridge.invoke("save_setting", { key: "onboarded", value: "true" });
    } catch (failure) {
      setFinishError(failureText(failure));
      return;
    }
    onFinish();
  };

  const ready = download.model?.state === "ready";
  const steps = welcomeSteps({ modelReady: ready, permission, os, hasCapture });
  const shown = { ...download, error: download.error ?? finishError };
  return (
    <section class="welcome" aria-labelledby="welcome-heading">
      <div class="welcome-inner">
        <AppIcon />
        <h1 id="welcome-heading">Welcome to Vantu</h1>
        <p class="welcome-lead muted">
          Copy text from anything on your screen. It's read right here on your{" "}
          {os === "macos" ? "Mac" : "computer"}, never uploaded.
        </p>
        <ol class="welcome-steps">
          {steps.map((step) => (
            <li
              key={step.id}
              class={`welcome-step${step.current ? " current" : ""}${step.done ? " done" : ""}`}
              aria-current={step.current ? "step" : undefined}
            >
              <span class="step-marker" aria-hidden="true">
                {step.done ? <Icon name="check" /> : step.number}
              </span>
              <div class="step-text">
                <h2>
                  {step.title}
                  {step.done && <span class="visually-hidden"> (done)</span>}
                </h2>
                <StepBody
                  step={step}
                  bridge={bridge}
                  download={shown}
                  shortcut={shortcut}
                  os={os}
                />
              </div>
            </li>
          ))}
        </ol>
        <footer class="welcome-footer">
          {!(ready && hasCapture) && (
            <button type="button" class="btn btn-quiet" onClick={() => void finish()}>
              {ready ? "Skip" : "Set up later"}
            </button>
          )}
          <button
            type="button"
            class="btn btn-primary btn-large"
            disabled={!ready}
            onClick={() => void finish()}
          >
            {hasCapture ? "Done" : "Start using Vantu"} <Icon name="arrowRight" />
          </button>
        </footer>
      </div>
    </section>
  );
}

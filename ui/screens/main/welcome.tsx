// The first-run setup, across the whole main window: the reading model's download, the screen
// recording permission on macOS, and a first capture. Every step shows live state; only finishing
// writes anything ("onboarded").
import { useCallback, useEffect, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { AppIcon } from "./app_icon";
import { ProgressBar } from "../common/progress_bar";
import { downloadView, formatGigabytes } from "./model_download";
import { failureText } from "../common/failures";
import type { ModelProgress } from "../../bridge/records";
import type { ModelStatus } from "../../bridge/channel";
import { welcomeSteps, type Permission, type WelcomeStep } from "./welcome_steps";

const kPermissionPollMs = 1500;

export function Welcome({ bridge, onFinish }: { bridge: Bridge; onFinish: () => void }) {
  const [model, setModel] = useState<ModelStatus | null>(null);
  const [progress, setProgress] = useState<ModelProgress | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [permission, setPermission] = useState<Permission>("not_required");
  const [os, setOs] = useState("");
  const [hasCapture, setHasCapture] = useState(false);
  const [shortcut, setShortcut] = useState("");

  const checkCaptures = useCallback(() => {
    bridge.invoke("list_timeline", { limit: 1 }).then(
      (rows) => setHasCapture(rows.length > 0),
      () => {},
    );
  }, [bridge]);

  useEffect(() => {
    Promise.all([
      bridge.invoke("model_status"),
      bridge.invoke("screen_permission"),
      bridge.invoke("app_info"),
    ]).then(
      ([status, allowed, info]) => {
        setModel(status);
        setPermission(allowed);
        setOs(info.os);
      },
      (failure) => setError(failureText(failure)),
    );
    bridge.invoke("load_settings").then(
      (settings) => setShortcut(settings.captureShortcut),
      () => {},
    );
    checkCaptures();
    const stops: (() => void)[] = [];
    let gone = false;
    const keep = (unlisten: () => void) => (gone ? unlisten() : stops.push(unlisten));
    bridge.listen("model-progress", ({ payload }) => setProgress(payload)).then(keep, () => {});
    bridge.listen("captures-changed", checkCaptures).then(keep, () => {});
    return () => {
      gone = true;
      stops.forEach((stop) => stop());
    };
  }, [bridge, checkCaptures]);

  // While macOS denies screen recording, look again until it is allowed.
  useEffect(() => {
    if (permission !== "denied") return;
    const timer = setInterval(() => {
      bridge.invoke("screen_permission").then(setPermission, () => {});
    }, kPermissionPollMs);
    return () => clearInterval(timer);
  }, [bridge, permission]);

  const download = useCallback(async () => {
    setBusy(true);
    setError(null);
    try {
      setModel(await bridge.invoke("download_model"));
    } catch (failure) {
      setError(failureText(failure));
      setProgress(null);
    } finally {
      setBusy(false);
    }
  }, [bridge]);

  const finish = useCallback(async () => {
    try {
      await bridge.invoke("save_setting", { key: "onboarded", value: "true" });
    } catch (failure) {
      setError(failureText(failure));
      return;
    }
    onFinish();
  }, [bridge, onFinish]);

  const ready = model?.state === "ready";
  const steps = welcomeSteps({ modelReady: ready, permission, os, hasCapture });
  const view = downloadView(model, progress, busy);
  const size = formatGigabytes(model?.size ?? 0);

  const body = (step: WelcomeStep) => {
    switch (step.id) {
      case "model":
        if (step.done) return <p>Installed and checked. It works offline from now on.</p>;
        return (
          <>
            <p>
              A one-time download of {size}. It's what turns the text it reads into headings, lists
              and tables.
            </p>
            {busy || progress ? (
              <div class="download-progress">
                <ProgressBar value={view.value} label="Model download" />
                <p class="muted">{view.text ?? "Starting…"}</p>
              </div>
            ) : (
              <button type="button" class="btn btn-primary" onClick={() => void download()}>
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
      case "permission":
        if (step.done)
          return <p>Allowed. Vantu only looks at the screen when you press the shortcut.</p>;
        return (
          <>
            <p>
              macOS asks before any app can read the screen. Turn on Vantu in the list, then come
              back here.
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
  };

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
                {body(step)}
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

// The settings page of the main window: the two global shortcuts (registered live, falling back
// to the last good pair on a conflict), the default format and cleaners, retention with its
// confirmation, deleting all captures, launch at login, the reading model and the about row.
import type { ComponentChildren } from "preact";
import { useCallback, useEffect, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { CleanersList } from "../common/clean_button";
import { ConfirmSheet } from "../common/confirm_sheet";
import { formatHint, formatTab, kFormats } from "../common/formats";
import { Icon } from "../common/icons";
import { ProgressBar } from "../common/progress_bar";
import { SegmentedControl } from "../common/segmented_control";
import { Switch } from "../common/switch";
import { useToasts } from "../common/toasts";
import { downloadView, formatGigabytes } from "./model_download";
import { failureText } from "../common/failures";
import type {
  AppInfo,
  Appearance,
  Format,
  RecognitionLanguage,
  Settings as SettingsRecord,
  ModelProgress,
  ShortcutConflict,
} from "../../bridge/records";
import type { ModelStatus } from "../../bridge/channel";
import { ShortcutRecorder } from "./shortcut_recorder";

/** Where the privacy page lives on the maker's web site. */
export const kPrivacyUrl = "https://vantu.app/privacy";

const kRetention: readonly { days: number; label: string }[] = [
  { days: 7, label: "7 days" },
  { days: 30, label: "30 days" },
  { days: 90, label: "90 days" },
  { days: 0, label: "Forever" },
];

const kSystemNames: Record<string, string> = { macos: "macOS", windows: "Windows", linux: "Linux" };

/** Where the app lives while no window is open, in the words of the system. */
const trayPlace = (os: string) => (os === "macos" ? "menu bar" : "system tray");

export const kAppearances: readonly { value: Appearance; label: string; hint: string }[] = [
  { value: "system", label: "System", hint: "Light or dark, as your desktop is set." },
  { value: "light", label: "Light", hint: "Every Vantu window stays light." },
  { value: "dark", label: "Dark", hint: "Every Vantu window stays dark." },
];

interface Pair {
  capture: string;
  collect: string;
}

function conflictLine(conflict: ShortcutConflict): string {
  const action = conflict.action === "capture" ? "Capture" : "Collect";
  return `${action} shortcut ${conflict.accelerator} isn't available: ${conflict.reason}. Pick another.`;
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

function Row({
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

// The installed language packs, each with a switch; the last one switched on stays on, since
// recognition needs a language.
function LanguagesList({
  installed,
  chosen,
  onChange,
}: {
  installed: readonly RecognitionLanguage[];
  chosen: readonly string[];
  onChange: (codes: string[]) => void;
}) {
  function toggle(code: string, on: boolean) {
    const next = installed
      .map((language) => language.code)
      .filter((other) => (other === code ? on : chosen.includes(other)));
    if (next.length > 0) onChange(next);
  }
  return (
    <ul class="cleaner-list" aria-label="Recognition languages">
      {installed.map((language) => {
        const on = chosen.includes(language.code);
        return (
          <li key={language.code} class="cleaner">
            <div class="cleaner-text">
              <span class="cleaner-label">{language.name}</span>
              <span class="cleaner-detail">{language.code}</span>
            </div>
            <Switch
              checked={on}
              disabled={on && chosen.length === 1}
              label={`Read ${language.name}`}
              onChange={(value) => toggle(language.code, value)}
            />
          </li>
        );
      })}
    </ul>
  );
}

function Group({ title, children }: { title: string; children: ComponentChildren }) {
  const id = `group-${title.toLowerCase().replace(/\W+/g, "-")}`;
  return (
    <section class="settings-group" aria-labelledby={id}>
      <h2 id={id}>{title}</h2>
      <div class="settings-card">{children}</div>
    </section>
  );
}

export function Settings({ bridge, banner }: { bridge: Bridge; banner: string | null }) {
  const { showToast } = useToasts();
  const [settings, setSettings] = useState<SettingsRecord | null>(null);
  const [loadFailure, setLoadFailure] = useState<string | null>(null);
  const [info, setInfo] = useState<AppInfo>({ version: "", os: "" });
  const [lastGood, setLastGood] = useState<Pair | null>(null);
  const [conflicts, setConflicts] = useState<ShortcutConflict[]>([]);
  const [model, setModel] = useState<ModelStatus | null>(null);
  const [progress, setProgress] = useState<ModelProgress | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [downloadError, setDownloadError] = useState<string | null>(null);
  const [pageError, setPageError] = useState<string | null>(null);
  const [pendingRetention, setPendingRetention] = useState<{ days: number; count: number } | null>(
    null,
  );
  const [deleteAllOpen, setDeleteAllOpen] = useState(false);
  const [languages, setLanguages] = useState<RecognitionLanguage[]>([]);

  useEffect(() => {
    let gone = false;
    (async () => {
      try {
        const [appInfo, loaded, status, installed] = await Promise.all([
          bridge.invoke("app_info"),
          bridge.invoke("load_settings"),
          bridge.invoke("model_status"),
          bridge.invoke("recognition_languages"),
        ]);
        let launchAtLogin = loaded.launchAtLogin;
        try {
          launchAtLogin = await bridge.invoke("autostart_is_enabled");
        } catch {
          // The stored value stands when the system's state cannot be read.
        }
        if (gone) return;
        setInfo(appInfo);
        setSettings({ ...loaded, launchAtLogin });
        setLastGood({ capture: loaded.captureShortcut, collect: loaded.collectShortcut });
        setModel(status);
        setLanguages(installed);
      } catch (error) {
        if (!gone) setLoadFailure(failureText(error));
      }
    })();
    let stop: (() => void) | null = null;
    bridge
      .listen("model-progress", ({ payload }) => setProgress(payload))
      .then(
        (unlisten) => (gone ? unlisten() : (stop = unlisten)),
        () => {},
      );
    return () => {
      gone = true;
      stop?.();
    };
  }, [bridge]);

  const save = useCallback(
    async (key: string, value: unknown) => {
      await bridge.invoke("save_setting", { key, value });
    },
    [bridge],
  );

  const register = useCallback(
    async (pair: Pair) =>
      bridge.invoke("set_shortcuts", {
        capture: pair.capture,
        collect: pair.collect,
      }),
    [bridge],
  );

  const validate = useCallback(
    async (accelerator: string) => {
      try {
        return await bridge.invoke("validate_accelerator", { accelerator });
      } catch {
        // Registering reports an accelerator it cannot read as a conflict.
        return null;
      }
    },
    [bridge],
  );

  const reRegisterLastGood = useCallback(async () => {
    if (!lastGood) return;
    try {
      setConflicts(await register(lastGood));
    } catch (error) {
      setPageError(failureText(error));
    }
  }, [lastGood, register]);

  const commitShortcut = useCallback(
    async (action: "capture" | "collect", accelerator: string) => {
      if (!settings || !lastGood) return;
      const pair: Pair = {
        capture: action === "capture" ? accelerator : settings.captureShortcut,
        collect: action === "collect" ? accelerator : settings.collectShortcut,
      };
      setSettings({ ...settings, captureShortcut: pair.capture, collectShortcut: pair.collect });
      try {
        const found = await register(pair);
        setConflicts(found);
        if (found.length === 0) {
          await save("captureShortcut", pair.capture);
          await save("collectShortcut", pair.collect);
          setLastGood(pair);
          await bridge.emit("settings-changed");
          return;
        }
        await register(lastGood);
      } catch (error) {
        setPageError(failureText(error));
        await register(lastGood).catch(() => {});
      }
      setSettings(
        (current) =>
          current && {
            ...current,
            captureShortcut: lastGood.capture,
            collectShortcut: lastGood.collect,
          },
      );
    },
    [bridge, settings, lastGood, register, save],
  );

  const changeSetting = useCallback(
    async (
      key: "defaultFormat" | "cleaners" | "recognitionLanguages",
      value: Format | string[],
    ) => {
      if (!settings) return;
      setSettings({ ...settings, [key]: value });
      try {
        await save(key, value);
        await bridge.emit("settings-changed");
      } catch (error) {
        setPageError(failureText(error));
      }
    },
    [bridge, settings, save],
  );

  const applyRetention = useCallback(
    async (days: number) => {
      setPendingRetention(null);
      setSettings((current) => current && { ...current, retentionDays: days });
      try {
        await save("retentionDays", days);
        const deleted = await bridge.invoke("purge_expired", { days });
        if (deleted > 0) {
          await bridge.emit("captures-changed");
          showToast({ text: `Deleted ${deleted} older ${deleted === 1 ? "capture" : "captures"}` });
        }
      } catch (error) {
        setPageError(failureText(error));
      }
    },
    [bridge, save, showToast],
  );

  const changeRetention = useCallback(
    async (days: number) => {
      try {
        const count = await bridge.invoke("count_expired", { days });
        if (count > 0) setPendingRetention({ days, count });
        else await applyRetention(days);
      } catch (error) {
        setPageError(failureText(error));
      }
    },
    [bridge, applyRetention],
  );

  const deleteAll = useCallback(async () => {
    setDeleteAllOpen(false);
    try {
      const deleted = await bridge.invoke("delete_all_captures", { includePinned: false });
      await bridge.emit("captures-changed");
      showToast({
        text: deleted > 0 ? `Deleted ${plural(deleted, "capture")}` : "Nothing to delete",
      });
    } catch (error) {
      setPageError(failureText(error));
    }
  }, [bridge, showToast]);

  const changeLaunchAtLogin = useCallback(
    async (enabled: boolean) => {
      if (!settings) return;
      try {
        await bridge.invoke(enabled ? "autostart_enable" : "autostart_disable");
        setSettings({ ...settings, launchAtLogin: enabled });
        await save("launchAtLogin", enabled);
      } catch (error) {
        setPageError(`Couldn't change this: ${failureText(error)}`);
      }
    },
    [bridge, settings, save],
  );

  const changeAppearance = useCallback(
    async (appearance: Appearance) => {
      if (!settings) return;
      setSettings({ ...settings, appearance });
      try {
        await bridge.invoke("set_appearance", { appearance });
      } catch (error) {
        setPageError(failureText(error));
        setSettings((current) => current && { ...current, appearance: settings.appearance });
      }
    },
    [bridge, settings],
  );

  const download = useCallback(async () => {
    setDownloading(true);
    setDownloadError(null);
    try {
      setModel(await bridge.invoke("download_model"));
    } catch (error) {
      setDownloadError(failureText(error));
      setProgress(null);
      bridge.invoke("model_status").then(setModel, () => {});
    } finally {
      setDownloading(false);
    }
  }, [bridge]);

  if (loadFailure) {
    return (
      <section class="page settings" aria-labelledby="settings-heading">
        <h1 id="settings-heading">Settings</h1>
        <div class="banner" role="alert">
          <Icon name="alert" />
          <p>{loadFailure}</p>
        </div>
      </section>
    );
  }

  const view = downloadView(model, progress, downloading);
  const retentionLabel = (days: number) => kRetention.find((r) => r.days === days)?.label ?? "";
  const systemName = kSystemNames[info.os] ?? info.os;

  return (
    <section class="page settings" aria-labelledby="settings-heading">
      <h1 id="settings-heading">Settings</h1>
      {banner && (
        <div class="banner" role="alert">
          <Icon name="alert" />
          <p>{banner}</p>
        </div>
      )}
      {pageError && (
        <div class="banner" role="alert">
          <Icon name="alert" />
          <p>{pageError}</p>
        </div>
      )}
      {settings && (
        <>
          <Group title="Shortcuts">
            <Row title="Capture text" hint="Drag over anything on screen.">
              <ShortcutRecorder
                label="Capture"
                accelerator={settings.captureShortcut}
                os={info.os}
                onStart={() => void bridge.invoke("pause_shortcuts").catch(() => {})}
                validate={validate}
                onCommit={(accelerator) => void commitShortcut("capture", accelerator)}
                onCancel={() => void reRegisterLastGood()}
              />
            </Row>
            <Row title="Collect session" hint="Gather several areas into one document.">
              <ShortcutRecorder
                label="Collect"
                accelerator={settings.collectShortcut}
                os={info.os}
                onStart={() => void bridge.invoke("pause_shortcuts").catch(() => {})}
                validate={validate}
                onCommit={(accelerator) => void commitShortcut("collect", accelerator)}
                onCancel={() => void reRegisterLastGood()}
              />
            </Row>
            {conflicts.map((conflict) => (
              <p class="conflict" role="alert" key={conflict.action}>
                <Icon name="alert" /> {conflictLine(conflict)}
              </p>
            ))}
          </Group>

          <Group title="Copying">
            <Row title="Copy new captures as" hint={formatHint(settings.defaultFormat)}>
              <SegmentedControl
                label="Default format"
                behaviour="radio"
                value={settings.defaultFormat}
                options={kFormats.map((format) => ({ value: format, label: formatTab(format) }))}
                onChange={(value: Format) => void changeSetting("defaultFormat", value)}
              />
            </Row>
          </Group>

          <Group title="Recognition">
            <LanguagesList
              installed={languages}
              chosen={settings.recognitionLanguages}
              onChange={(codes) => void changeSetting("recognitionLanguages", codes)}
            />
            <p class="settings-note muted">
              Text is read in the languages switched on. To add one, install its Tesseract pack, for
              example <code>sudo apt install tesseract-ocr-deu</code>, then open Settings again.
            </p>
          </Group>

          <Group title="Cleaning">
            <CleanersList
              chosen={settings.cleaners}
              onChange={(ids) => void changeSetting("cleaners", ids)}
            />
            <p class="settings-note muted">
              Applied to captures, Collect sessions and documents before anything is copied. It all
              runs on this device, and the original is kept in Captures.
            </p>
          </Group>

          <Group title="Documents">
            <Row
              title="Read a document"
              hint={`PDF, Word, PowerPoint, Markdown, plain text or RTF. Also in the ${trayPlace(info.os)}.`}
            >
              <button
                type="button"
                class="btn"
                onClick={() =>
                  bridge.invoke("open_documents").catch((error) => setPageError(failureText(error)))
                }
              >
                <Icon name="file" /> Open Documents
              </button>
            </Row>
          </Group>

          <Group title="Captures">
            <Row title="Keep captures for" hint="Pinned captures are always kept.">
              <select
                class="select"
                aria-label="Timeline retention"
                value={String(settings.retentionDays)}
                onChange={(event) => void changeRetention(Number(event.currentTarget.value))}
              >
                {kRetention.map((choice) => (
                  <option value={String(choice.days)} key={choice.days}>
                    {choice.label}
                  </option>
                ))}
              </select>
            </Row>
            <Row title="Delete captures" hint="Removes everything except pinned captures.">
              <button
                type="button"
                class="btn btn-danger-quiet"
                onClick={() => setDeleteAllOpen(true)}
              >
                Delete…
              </button>
            </Row>
          </Group>

          <Group title="General">
            <Row
              title="Appearance"
              hint={kAppearances.find((choice) => choice.value === settings.appearance)?.hint}
            >
              <SegmentedControl
                label="Appearance"
                behaviour="radio"
                value={settings.appearance}
                options={kAppearances.map(({ value, label }) => ({ value, label }))}
                onChange={(value: Appearance) => void changeAppearance(value)}
              />
            </Row>
            <Row title="Open at login" hint={`Vantu waits in the ${trayPlace(info.os)}.`}>
              <Switch
                checked={settings.launchAtLogin}
                label="Launch at login"
                onChange={(enabled) => void changeLaunchAtLogin(enabled)}
              />
            </Row>
          </Group>

          <Group title="Reading model">
            {model?.state === "ready" ? (
              <Row
                title="Installed and verified"
                hint={`${model.id}, ${model.version}. Works offline.`}
              >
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
                    <Icon name="download" />{" "}
                    {model?.state === "partial"
                      ? "Resume download"
                      : downloadError
                        ? "Try again"
                        : "Download"}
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
            {downloadError && (
              <p class="field-error" role="alert">
                {downloadError}
              </p>
            )}
          </Group>

          <Group title="About">
            <Row
              title={`Vantu ${info.version}`}
              hint={`${systemName}. What you capture never leaves this device.`}
            >
              <button
                type="button"
                class="btn btn-quiet"
                onClick={() => void bridge.invoke("open_url", { url: kPrivacyUrl })}
              >
                Privacy <Icon name="open" size={14} />
              </button>
            </Row>
          </Group>
        </>
      )}
      {pendingRetention && (
        <ConfirmSheet
          title={`Keep captures for ${retentionLabel(pendingRetention.days).toLowerCase()}?`}
          body={`${pendingRetention.count} ${
            pendingRetention.count === 1 ? "capture is" : "captures are"
          } older than that and will be deleted now. Pinned captures stay.`}
          confirmLabel="Delete and save"
          danger
          onCancel={() => setPendingRetention(null)}
          onConfirm={() => void applyRetention(pendingRetention.days)}
        />
      )}
      {deleteAllOpen && (
        <ConfirmSheet
          title="Delete all captures?"
          body="Everything in Captures except pinned items will be deleted from this device. This can't be undone."
          confirmLabel="Delete"
          danger
          onCancel={() => setDeleteAllOpen(false)}
          onConfirm={() => void deleteAll()}
        />
      )}
    </section>
  );
}

// The settings page of the main window, one section per file: the two global shortcuts, the
// default format, the recognition languages, the cleaners, the documents window, retention and
// deleting, the appearance and launch at login, the reading model (and how long it stays loaded)
// and the about row.
import { useCallback, useEffect, useMemo, useState } from "preact/hooks";
import type { Bridge } from "../../../bridge/bridge";
import type { AppInfo, Settings as SettingsRecord } from "../../../bridge/records";
import { failureText } from "../../common/failures";
import { AboutSection } from "./about_section";
import { CapturesSection } from "./captures_section";
import { CleaningSection } from "./cleaning_section";
import { CopyingSection } from "./copying_section";
import { DocumentsSection } from "./documents_section";
import { GeneralSection } from "./general_section";
import { ModelSection } from "./model_section";
import { RecognitionSection } from "./recognition_section";
import type { SettingsEditor } from "./settings_editor";
import { Banner } from "./settings_layout";
import { ShortcutsSection } from "./shortcuts_section";

// The settings as this page shows them, launch at login as the system has it.
function useLoadedSettings(bridge: Bridge) {
  const [settings, setSettings] = useState<SettingsRecord | null>(null);
  const [info, setInfo] = useState<AppInfo>({ version: "", os: "" });
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let gone = false;
    void (async () => {
      try {
        const [appInfo, loaded] = await Promise.all([
          bridge.invoke("app_info"),
          bridge.invoke("load_settings"),
        ]);
        // The stored value stands when the system's state cannot be read.
        const launchAtLogin = await bridge
          .invoke("autostart_is_enabled")
          .catch(() => loaded.launchAtLogin);
        if (gone) return;
        setInfo(appInfo);
        setSettings({ ...loaded, launchAtLogin });
      } catch (error) {
        if (!gone) setFailure(failureText(error));
      }
    })();
    return () => {
      gone = true;
    };
  }, [bridge]);
  return { settings, setSettings, info, failure };
}

export function Settings({ bridge, banner }: { bridge: Bridge; banner: string | null }) {
  const { settings, setSettings, info, failure } = useLoadedSettings(bridge);
  const [pageError, setPageError] = useState<string | null>(null);
  const fail = useCallback(
    (error: unknown, lead = "") => setPageError(lead + failureText(error)),
    [],
  );
  const show = useCallback(
    (change: Partial<SettingsRecord>) =>
      setSettings((current) => current && { ...current, ...change }),
    [setSettings],
  );
  const save = useCallback(
    async (key: keyof SettingsRecord, value: unknown) => {
      await bridge.invoke("save_setting", { key, value });
    },
    [bridge],
  );
  const editor = useMemo<SettingsEditor | null>(
    () =>
      settings && {
        bridge,
        settings,
        os: info.os,
        show,
        save,
        fail,
        change: async (key, value) => {
          show({ [key]: value });
          try {
            await save(key, value);
            await bridge.emit("settings-changed");
          } catch (error) {
            fail(error);
          }
        },
      },
    [bridge, settings, info.os, show, save, fail],
  );

  return (
    <section class="page settings" aria-labelledby="settings-heading">
      <h1 id="settings-heading">Settings</h1>
      {failure && <Banner text={failure} />}
      {!failure && banner && <Banner text={banner} />}
      {pageError && <Banner text={pageError} />}
      {editor && (
        <>
          <ShortcutsSection editor={editor} />
          <CopyingSection editor={editor} />
          <RecognitionSection editor={editor} />
          <CleaningSection editor={editor} />
          <DocumentsSection editor={editor} />
          <CapturesSection editor={editor} />
          <GeneralSection editor={editor} />
          <ModelSection editor={editor} />
          <AboutSection bridge={bridge} info={info} />
        </>
      )}
    </section>
  );
}

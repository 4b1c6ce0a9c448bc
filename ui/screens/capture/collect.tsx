// The collect window: gathers several screen areas into one document. Each area comes from an
// overlay in "collect" mode; the session is kept saved in Captures as one capture from the first
// area on, and is copied, cleaned when cleaners are chosen, in one go.
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { CleanButton } from "../common/clean_button";
import { useCleaningController } from "../common/cleaning_controller";
import { CleaningView } from "../common/cleaning_view";
import { nativeCleaning } from "../common/cleaning_port";
import { ConfirmSheet } from "../common/confirm_sheet";
import { failureText } from "../common/failures";
import { FormatTabs } from "../common/format_tabs";
import { formatName } from "../common/formats";
import { useAppInfo, useEvent, useSettings } from "../common/hooks";
import { IconButton } from "../common/icon_button";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { useToasts } from "../common/toasts";
import { dragRegion, FloatingWindow } from "../common/window_frame";
import { AreaList } from "./collect_areas";
import { useCollectKeys } from "./collect_keys";
import { useCollectSession } from "./collect_session";

type CollectBridge = Pick<Bridge, "invoke" | "emit" | "listen" | "startJob">;

const areas = (count: number) => `${count} ${count === 1 ? "area" : "areas"}`;

export function CollectSession({ bridge }: { bridge: CollectBridge }) {
  const { showToast } = useToasts();
  const os = useAppInfo(bridge)?.os ?? "linux";
  const { settings, failure: settingsFailure } = useSettings(bridge);
  const port = useMemo(() => nativeCleaning(bridge), [bridge]);
  const cleaning = useCleaningController(bridge, port, settings?.cleaners ?? []);
  const toastFailure = useCallback((text: string) => showToast({ text, tone: "err" }), [showToast]);
  const session = useCollectSession(bridge, settings?.defaultFormat ?? null, toastFailure);
  const [confirming, setConfirming] = useState(false);
  const started = useRef(false);
  const { parts, format } = session;

  const startArea = useCallback(() => {
    bridge
      .invoke("start_capture", { mode: "collect" })
      .catch((failure) => toastFailure(failureText(failure)));
  }, [bridge, toastFailure]);
  const close = useCallback(
    () => void bridge.invoke("close_window", { label: "collect" }).catch(() => {}),
    [bridge],
  );

  // The first area starts at once, once per window, when the settings are known.
  useEffect(() => {
    if (started.current || (!settings && !settingsFailure)) return;
    started.current = true;
    startArea();
  }, [settings, settingsFailure, startArea]);
  useEvent(bridge, "collect-shortcut", startArea);

  const busy = cleaning.cleaning !== null;
  const copyAll = async () => {
    if (parts.length === 0 || busy) return;
    const saved = await session.saved();
    if ("failure" in saved) return toastFailure(saved.failure);
    let cleaned = false;
    if (cleaning.active.length > 0) {
      const record = await cleaning.run({ id: saved.id, cleaned: null });
      if (!record) return;
      cleaned = record.cleaned !== null;
    }
    const result = await bridge
      .invoke("copy_captures", {
        ids: [saved.id],
        format,
        version: cleaned ? "cleaned" : "original",
      })
      .catch((failure) => ({
        copied: false as const,
        reason: "error",
        message: failureText(failure),
      }));
    if (!result.copied) toastFailure(result.message);
    else
      showToast({
        text: `${cleaned ? "Cleaned and copied" : "Copied"} ${areas(parts.length)} as ${formatName(format)}`,
      });
  };
  // A failed cleaning ends the copy with its message; a stopped one says nothing.
  useEffect(() => {
    if (cleaning.error !== null) toastFailure(cleaning.error);
  }, [cleaning.error, toastFailure]);

  useCollectKeys({ confirming, close, copyAll: () => void copyAll() });

  const drag = dragRegion(bridge, "collect");
  return (
    <FloatingWindow label="Collect">
      <header class="window-header" onMouseDown={drag}>
        {parts.length === 0 ? (
          <span class="chip" role="status">
            Collecting
          </span>
        ) : (
          <span class="chip chip-ok" role="status">
            <Icon name="check" />
            {`${areas(parts.length)} · saved`}
          </span>
        )}
        <CleanButton chosen={cleaning.chosen} onChange={cleaning.choose} disabled={busy} />
        <IconButton
          icon="trash"
          label="Discard session"
          disabled={parts.length === 0}
          onClick={() => setConfirming(true)}
        />
        <IconButton icon="close" label="Close" title="Done" onClick={close} />
      </header>
      <div class="collect-intro" onMouseDown={drag}>
        <h1 class="panel-heading">Collect</h1>
        <p class="panel-meta">Each area joins one document, in this order.</p>
      </div>
      <div class="panel-tabs">
        <FormatTabs value={format} onChange={session.setFormat} />
      </div>
      <div class="window-body">
        <AreaList
          parts={parts}
          views={session.views}
          collectShortcut={settings?.collectShortcut ?? ""}
          os={os}
          onChange={session.change}
        />
        <CleaningView
          cleaning={cleaning.cleaning}
          error={null}
          className="cleaning"
          onStop={cleaning.stop}
        />
      </div>
      <footer class="window-footer">
        <button type="button" class="btn" disabled={busy} onClick={startArea}>
          <Icon name="plus" /> Add area
        </button>
        <button
          type="button"
          class="btn btn-primary collect-copy"
          disabled={parts.length === 0 || busy}
          onClick={() => void copyAll()}
        >
          {cleaning.active.length > 0 ? "Clean and copy" : "Copy all"}
          <KeyCaps accelerator="CommandOrControl+C" os={os} variant="on-accent" />
        </button>
      </footer>
      {confirming && (
        <ConfirmSheet
          title="Discard this session?"
          body={`The ${areas(parts.length)} will be removed from Captures too.`}
          confirmLabel="Discard"
          danger
          onCancel={() => setConfirming(false)}
          onConfirm={() => {
            setConfirming(false);
            void session.discard().then(close);
          }}
        />
      )}
    </FloatingWindow>
  );
}

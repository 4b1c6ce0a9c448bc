// The result panel: beside the selection after a capture, it says whether the text is on the
// clipboard, previews it in each format, copies it again, cleans it and leads to the capture in
// the main window.
import { useCallback, useEffect, useMemo, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { Format, RenderedText } from "../../bridge/records";
import { CleanButton } from "../common/clean_button";
import { useCleaningController } from "../common/cleaning_controller";
import { nativeCleaning } from "../common/cleaning_port";
import { CleaningView } from "../common/cleaning_view";
import { CopyButton } from "../common/copy_button";
import { failureText } from "../common/failures";
import { FormatTabs } from "../common/format_tabs";
import { formatName } from "../common/formats";
import { useAppInfo, useCaptureCopy, useSettings } from "../common/hooks";
import { IconButton } from "../common/icon_button";
import { Preview } from "../common/preview";
import type { Version } from "../common/version_switch";
import { dragRegion, FloatingWindow } from "../common/window_frame";
import { usePanelCapture } from "./panel_capture";
import { usePanelKeys } from "./panel_keys";
import { PanelTitle, StatusChip, Unavailable, VersionBar } from "./panel_parts";

type PanelBridge = Pick<Bridge, "invoke" | "emit" | "listen" | "startJob">;

export function ResultPanel({
  captureId,
  bridge,
}: {
  captureId: string | null;
  bridge: PanelBridge;
}) {
  const id = Number(captureId);
  const port = useMemo(() => nativeCleaning(bridge), [bridge]);
  const { capture, setCapture, unavailable, firstChip, cleanFirst } = usePanelCapture(bridge, id);
  const os = useAppInfo(bridge)?.os ?? "linux";
  const { settings } = useSettings(bridge);
  const [format, setFormat] = useState<Format | null>(null);
  const [version, setVersion] = useState<Version>("cleaned");
  const [rendered, setRendered] = useState<RenderedText | null>(null);
  const copier = useCaptureCopy(bridge);
  const cleaning = useCleaningController(bridge, port, settings?.cleaners ?? []);
  const shown: Format = format ?? capture?.format ?? "plain";
  const shownVersion: Version = version === "cleaned" && capture?.cleaned ? "cleaned" : "original";
  const { setMessage } = copier;

  useEffect(() => setMessage(firstChip), [firstChip, setMessage]);

  useEffect(() => {
    if (!capture) return;
    let gone = false;
    const parts =
      shownVersion === "cleaned" && capture.cleaned ? capture.cleaned.parts : capture.parts;
    bridge.invoke("render_parts", { parts, format: shown }).then(
      (text) => !gone && setRendered(text),
      (failure) => !gone && setMessage({ tone: "err", text: failureText(failure) }),
    );
    return () => {
      gone = true;
    };
  }, [bridge, capture, shown, shownVersion, setMessage]);

  const close = useCallback(
    () => void bridge.invoke("close_window", { label: "panel" }).catch(() => {}),
    [bridge],
  );
  const copy = useCallback(
    (asVersion: Version = shownVersion, record = capture) =>
      record ? copier.copy(record, shown, asVersion) : Promise.resolve(),
    [copier, capture, shown, shownVersion],
  );
  const clean = useCallback(
    async (andCopy: boolean) => {
      if (!capture) return;
      setMessage(null);
      const updated = await cleaning.run(capture);
      if (!updated) return;
      setCapture(updated);
      setVersion("cleaned");
      if (andCopy && updated.cleaned) await copy("cleaned", updated);
      else
        setMessage({
          tone: "ok",
          text: updated.cleaned ? "Cleaned. Ready to copy" : "Showing the original",
        });
    },
    [capture, cleaning, copy, setCapture, setMessage],
  );

  // The overlay left the copy to the panel: the automatic clean copies once it is done.
  const [autoCleaned, setAutoCleaned] = useState(false);
  useEffect(() => {
    if (!cleanFirst || !capture || !settings || autoCleaned) return;
    setAutoCleaned(true);
    void clean(true);
  }, [cleanFirst, capture, settings, autoCleaned, clean]);

  const openInCaptures = useCallback(() => {
    void bridge
      .invoke("open_main", { route: `timeline?select=${id}` })
      .catch(() => {})
      .finally(close);
  }, [bridge, id, close]);

  const busy = cleaning.cleaning !== null;
  usePanelKeys({ busy, close, copy: () => void copy(), openInCaptures, setFormat });
  const drag = dragRegion(bridge, "panel");

  if (unavailable !== null)
    return <Unavailable reason={unavailable} onMouseDown={drag} onClose={close} />;
  if (!capture)
    return (
      <FloatingWindow label="Result">
        <div class="window-body" aria-busy="true" />
      </FloatingWindow>
    );

  return (
    <FloatingWindow label="Result">
      <header class="window-header" onMouseDown={drag}>
        <StatusChip chip={copier.message} cleaning={busy} />
        <CleanButton
          chosen={cleaning.chosen}
          onChange={cleaning.choose}
          disabled={busy}
          onApply={cleaning.stale(capture) ? () => void clean(false) : undefined}
          applyLabel={cleaning.active.length > 0 ? "Clean this capture" : "Show the original"}
        />
        <IconButton icon="open" label="Show in Captures" onClick={openInCaptures} />
        <IconButton icon="close" label="Close" onClick={close} />
      </header>
      <PanelTitle capture={capture} onMouseDown={drag} />
      {capture.cleaned && !busy && (
        <VersionBar capture={capture} version={version} onVersion={setVersion} />
      )}
      <div class="panel-tabs">
        <FormatTabs value={shown} onChange={setFormat} />
      </div>
      <div
        class="window-body panel-body"
        role="tabpanel"
        aria-label={`${formatName(shown)} preview`}
        tabIndex={0}
      >
        <CleaningView
          cleaning={cleaning.cleaning}
          error={cleaning.error}
          note="Nothing is copied until it's done. The model runs on this device."
          className="cleaning"
          onStop={cleaning.stop}
          onTryAgain={() => void clean(true)}
          onCopyOriginal={() => {
            cleaning.setError(null);
            setVersion("original");
            void copy("original");
          }}
        >
          {rendered && <Preview rendered={rendered} />}
        </CleaningView>
      </div>
      <footer class="window-footer">
        <CopyButton
          format={shown}
          os={os}
          justCopied={copier.justCopied}
          disabled={busy || cleaning.error !== null}
          onCopy={() => void copy()}
        />
      </footer>
    </FloatingWindow>
  );
}

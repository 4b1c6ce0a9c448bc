// The result panel: beside the selection after a capture, it says whether the text is on the
// clipboard, previews it in each format, copies it again, cleans it and leads to the capture in
// the main window.
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { CleanButton } from "../common/clean_button";
import { useCleaningController } from "../common/cleaning_controller";
import { nativeCleaning } from "../common/cleaning_port";
import { FormatTabs } from "../common/format_tabs";
import { formatName, kFormats } from "../common/formats";
import { IconButton } from "../common/icon_button";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { Preview } from "../common/preview";
import { ProgressBar } from "../common/progress_bar";
import { failureText } from "../common/failures";
import type { CaptureRecord, Format, RenderedText } from "../../bridge/records";
import { StateCard } from "../common/state_card";
import { VersionSwitch, type Version } from "../common/version_switch";
import { dragRegion, FloatingWindow } from "../common/window_frame";

type PanelBridge = Pick<Bridge, "invoke" | "emit" | "listen" | "startJob">;

type Chip = { tone: "ok" | "warn" | "err"; text: string } | null;

const kCopiedMs = 1400;

function timeText(iso: string): string {
  const at = new Date(iso);
  return `${at.getHours()}:${String(at.getMinutes()).padStart(2, "0")}`;
}

export function ResultPanel({
  captureId,
  bridge,
}: {
  captureId: string | null;
  bridge: PanelBridge;
}) {
  const id = Number(captureId);
  const port = useMemo(() => nativeCleaning(bridge), [bridge]);
  const [capture, setCapture] = useState<CaptureRecord | null>(null);
  const [unavailable, setUnavailable] = useState<string | null>(null);
  const [os, setOs] = useState("linux");
  const [settingsCleaners, setSettingsCleaners] = useState<string[]>([]);
  const [format, setFormat] = useState<Format>("plain");
  const [version, setVersion] = useState<Version>("cleaned");
  const [chip, setChip] = useState<Chip>(null);
  const [copies, setCopies] = useState(0);
  const [justCopied, setJustCopied] = useState(false);
  const [rendered, setRendered] = useState<RenderedText | null>(null);
  const [autoClean, setAutoClean] = useState(false);
  const copying = useRef(false);
  const cleaning = useCleaningController(bridge, port, settingsCleaners);

  const shownVersion: Version = version === "cleaned" && capture?.cleaned ? "cleaned" : "original";
  const close = useCallback(
    () => void bridge.invoke("close_window", { label: "panel" }).catch(() => {}),
    [bridge],
  );

  useEffect(() => {
    let gone = false;
    async function open() {
      try {
        // All four at once: the panel is painted after the slowest answer, not after their sum.
        const [record, info, settings, last] = await Promise.all([
          bridge.invoke("get_capture", { id }),
          bridge.invoke("app_info").catch(() => null),
          bridge.invoke("load_settings"),
          bridge.invoke("read_last_auto_copy"),
        ]);
        if (gone) return;
        if (info) setOs(info.os);
        if (!record) return setUnavailable("It may have been deleted from your captures.");
        setSettingsCleaners(settings.cleaners);
        setFormat(record.format);
        setCapture(record);
        if (last && last.id === record.id) {
          if (last.auto === "cleaning") setAutoClean(true);
          else if (last.auto === "copied")
            setChip({ tone: "ok", text: `Copied as ${formatName(record.format)}` });
          else setChip({ tone: "warn", text: last.message ?? "Not copied" });
        }
      } catch (failure) {
        if (!gone) setUnavailable(failureText(failure));
      }
    }
    void open();
    return () => {
      gone = true;
    };
  }, [bridge, id]);

  useEffect(() => {
    if (!capture) return;
    let gone = false;
    const parts =
      shownVersion === "cleaned" && capture.cleaned ? capture.cleaned.parts : capture.parts;
    bridge
      .invoke("render_parts", { parts, format })
      .then((text) => !gone && setRendered(text))
      .catch((failure) => !gone && setChip({ tone: "err", text: failureText(failure) }));
    return () => {
      gone = true;
    };
  }, [bridge, capture, format, shownVersion]);

  useEffect(() => {
    if (copies === 0) return;
    setJustCopied(true);
    const timer = setTimeout(() => setJustCopied(false), kCopiedMs);
    return () => clearTimeout(timer);
  }, [copies]);

  const copy = useCallback(
    async (record: CaptureRecord | null = capture, asVersion: Version = shownVersion) => {
      if (copying.current || !record) return;
      copying.current = true;
      try {
        const result = await bridge.invoke("copy_captures", {
          ids: [record.id],
          format,
          version: asVersion,
        });
        if (result.copied) {
          const cleaned = asVersion === "cleaned" && record.cleaned;
          setChip({
            tone: "ok",
            text: `${cleaned ? "Cleaned and copied as " : "Copied as "}${formatName(format)}`,
          });
          setCopies((n) => n + 1);
        } else {
          setChip({ tone: "err", text: result.message });
        }
      } catch (failure) {
        setChip({ tone: "err", text: failureText(failure) });
      } finally {
        copying.current = false;
      }
    },
    [bridge, capture, format, shownVersion],
  );

  const clean = useCallback(
    async (andCopy: boolean) => {
      if (!capture) return;
      setChip(null);
      const updated = await cleaning.run(capture);
      if (!updated) return;
      setCapture(updated);
      setVersion("cleaned");
      if (andCopy && updated.cleaned) await copy(updated, "cleaned");
      else
        setChip({
          tone: "ok",
          text: updated.cleaned ? "Cleaned. Ready to copy" : "Showing the original",
        });
    },
    [capture, cleaning, copy],
  );

  useEffect(() => {
    if (autoClean && capture) {
      setAutoClean(false);
      void clean(true);
    }
  }, [autoClean, capture, clean]);

  const openInCaptures = useCallback(() => {
    void bridge
      .invoke("open_main", { route: `timeline?select=${id}` })
      .catch(() => {})
      .finally(close);
  }, [bridge, id, close]);

  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      const command = event.ctrlKey || event.metaKey;
      const busy = cleaning.cleaning !== null;
      if (event.key === "Escape") {
        event.preventDefault();
        close();
      } else if (command && event.key.toLowerCase() === "c") {
        if (busy || (window.getSelection()?.toString() ?? "") !== "") return;
        event.preventDefault();
        void copy();
      } else if (command && event.key.toLowerCase() === "o") {
        event.preventDefault();
        openInCaptures();
      } else if (event.key === "Enter") {
        if (busy || (event.target as Element | null)?.closest?.("button")) return;
        event.preventDefault();
        void copy();
      } else if (!command && /^[1-4]$/.test(event.key)) {
        setFormat(kFormats[Number(event.key) - 1]);
      }
    }
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [cleaning.cleaning, close, copy, openInCaptures]);

  const drag = dragRegion(bridge, "panel");

  if (unavailable !== null) {
    return (
      <FloatingWindow label="Result">
        <div class="window-header" onMouseDown={drag} />
        <div class="window-body window-centre">
          <StateCard
            role="alert"
            headline="This capture isn't available"
            sentence={unavailable}
            action={{ label: "Close", onClick: close }}
          />
        </div>
      </FloatingWindow>
    );
  }
  if (!capture)
    return (
      <FloatingWindow label="Result">{<div class="window-body" aria-busy="true" />}</FloatingWindow>
    );

  const busy = cleaning.cleaning !== null;
  const stale = cleaning.stale(capture);
  const words = capture.wordCount;
  return (
    <FloatingWindow label="Result">
      <header class="window-header" onMouseDown={drag}>
        <StatusChip chip={chip} cleaning={busy} />
        <CleanButton
          chosen={cleaning.chosen}
          onChange={cleaning.choose}
          disabled={busy}
          onApply={stale ? () => void clean(false) : undefined}
          applyLabel={cleaning.active.length > 0 ? "Clean this capture" : "Show the original"}
        />
        <IconButton icon="open" label="Show in Captures" onClick={openInCaptures} />
        <IconButton icon="close" label="Close" onClick={close} />
      </header>
      <div class="panel-title" onMouseDown={drag}>
        <h1 class="panel-heading" title={capture.title}>
          {capture.title}
        </h1>
        <p class="panel-meta">
          {timeText(capture.createdAt)} · {words} {words === 1 ? "word" : "words"} · read on this
          device
        </p>
      </div>
      {capture.cleaned && !busy && (
        <div class="panel-version">
          <VersionSwitch value={version} onChange={setVersion} />
          {capture.cleanedSummary && (
            <span class="panel-summary" title={capture.cleanedSummary}>
              {capture.cleanedSummary}
            </span>
          )}
        </div>
      )}
      <div class="panel-tabs">
        <FormatTabs value={format} onChange={setFormat} />
      </div>
      <div
        class="window-body panel-body"
        role="tabpanel"
        aria-label={`${formatName(format)} preview`}
        tabIndex={0}
      >
        {busy && cleaning.cleaning ? (
          <div class="cleaning">
            <p class="cleaning-line">
              <span class="spinner" aria-hidden="true" /> {cleaning.cleaning.line}
            </p>
            <ProgressBar value={cleaning.cleaning.value} label="Cleaning" />
            <p class="muted">Nothing is copied until it's done. The model runs on this device.</p>
            <button type="button" class="btn" onClick={cleaning.stop}>
              Stop
            </button>
          </div>
        ) : cleaning.error !== null ? (
          <StateCard
            role="alert"
            headline="Couldn't clean this"
            sentence={cleaning.error}
            action={{ label: "Try again", onClick: () => void clean(true) }}
          >
            <button
              type="button"
              class="btn"
              onClick={() => {
                cleaning.setError(null);
                setVersion("original");
                void copy(capture, "original");
              }}
            >
              Copy the original
            </button>
          </StateCard>
        ) : (
          rendered && <Preview rendered={rendered} />
        )}
      </div>
      <footer class="window-footer">
        <button
          type="button"
          class="btn btn-primary btn-wide"
          disabled={busy || cleaning.error !== null}
          onClick={() => void copy()}
        >
          {justCopied ? (
            <>
              <Icon name="check" /> Copied
            </>
          ) : (
            <>
              {`Copy ${formatName(format)}`}
              <KeyCaps accelerator="CommandOrControl+C" os={os} variant="on-accent" />
            </>
          )}
        </button>
      </footer>
    </FloatingWindow>
  );
}

function StatusChip({ chip, cleaning }: { chip: Chip; cleaning: boolean }) {
  if (cleaning) {
    return (
      <span class="chip" role="status">
        <span class="spinner" aria-hidden="true" /> Cleaning
      </span>
    );
  }
  if (!chip) {
    return (
      <span class="chip" role="status">
        Ready to copy
      </span>
    );
  }
  return (
    <span class={`chip chip-${chip.tone}`} role="status" title={chip.text}>
      <Icon name={chip.tone === "ok" ? "check" : "alert"} />
      {chip.text}
    </span>
  );
}

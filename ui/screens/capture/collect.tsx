// The collect window: gathers several screen areas into one document. Each area comes from an
// overlay in "collect" mode; the session is kept saved in Captures as one capture from the first
// area on, and is copied, cleaned when cleaners are chosen, in one go.
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { CleanButton } from "../common/clean_button";
import { progressText } from "../common/cleaners";
import type { CleaningProgress, CapturePart, CaptureRecord, Format } from "../../bridge/records";
import { useCleaningController } from "../common/cleaning_controller";
import { nativeCleaning, type CleaningJob } from "../common/cleaning_port";
import { ConfirmSheet } from "../common/confirm_sheet";
import { FormatTabs } from "../common/format_tabs";
import { formatName } from "../common/formats";
import { IconButton } from "../common/icon_button";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { ProgressBar } from "../common/progress_bar";
import { failureText } from "../common/failures";
import { useToasts } from "../common/toasts";
import { dragRegion, FloatingWindow } from "../common/window_frame";

type CollectBridge = Pick<Bridge, "invoke" | "emit" | "listen" | "startJob">;

interface AreaView {
  title: string;
  plain: string;
}

const kSnippetLength = 160;

function areas(count: number): string {
  return `${count} ${count === 1 ? "area" : "areas"}`;
}

/** The rest of an area's plain text after its title, trimmed and cut short. */
export function snippetRest(view: AreaView): string {
  const at = view.plain.indexOf(view.title);
  const rest = at < 0 ? view.plain : view.plain.slice(at + view.title.length);
  return rest.trim().slice(0, kSnippetLength);
}

export function CollectSession({ bridge }: { bridge: CollectBridge }) {
  const { showToast } = useToasts();
  const port = useMemo(() => nativeCleaning(bridge), [bridge]);
  const [parts, setParts] = useState<CapturePart[]>([]);
  const [views, setViews] = useState<AreaView[]>([]);
  const [format, setFormat] = useState<Format>("plain");
  const [os, setOs] = useState("linux");
  const [collectShortcut, setCollectShortcut] = useState("");
  const [settingsCleaners, setSettingsCleaners] = useState<string[]>([]);
  const [progress, setProgress] = useState<{ line: string; value: number | null } | null>(null);
  const [confirming, setConfirming] = useState(false);
  const cleaning = useCleaningController(bridge, port, settingsCleaners);
  const sessionId = useRef<number | null>(null);
  const saveFailure = useRef<string | null>(null);
  const chain = useRef<Promise<void>>(Promise.resolve());
  const started = useRef(false);
  const job = useRef<CleaningJob<CaptureRecord> | null>(null);

  const startArea = useCallback(() => {
    bridge
      .invoke("start_capture", { mode: "collect" })
      .catch((failure) => showToast({ text: failureText(failure), tone: "err" }));
  }, [bridge, showToast]);

  const close = useCallback(
    () => void bridge.invoke("close_window", { label: "collect" }).catch(() => {}),
    [bridge],
  );

  /** Queues a save of the session as it is now; saves run one after another. */
  const save = useCallback(
    (next: CapturePart[], nextFormat: Format) => {
      chain.current = chain.current.then(async () => {
        try {
          sessionId.current = await bridge.invoke("save_session", {
            id: sessionId.current,
            parts: next,
            format: nextFormat,
          });
          saveFailure.current = null;
          await bridge.emit("captures-changed");
        } catch (failure) {
          saveFailure.current = `Couldn't save the session: ${failureText(failure)}`;
          showToast({ text: saveFailure.current, tone: "err" });
        }
      });
      return chain.current;
    },
    [bridge, showToast],
  );

  const change = useCallback(
    (update: (current: CapturePart[]) => CapturePart[]) => {
      setParts((current) => {
        const next = update(current);
        void save(next, format);
        return next;
      });
    },
    [save, format],
  );

  useEffect(() => {
    let gone = false;
    void (async () => {
      const info = await bridge.invoke("app_info").catch(() => null);
      if (info && !gone) setOs(info.os);
      const settings = await bridge.invoke("load_settings").catch(() => null);
      if (settings && !gone) {
        setFormat(settings.defaultFormat);
        setCollectShortcut(settings.collectShortcut);
        setSettingsCleaners(settings.cleaners);
      }
      if (!started.current && !gone) {
        started.current = true;
        startArea();
      }
    })();
    return () => {
      gone = true;
    };
  }, [bridge, startArea]);

  useEffect(() => {
    const stops: Promise<() => void>[] = [
      bridge.listen("collect-region", ({ payload }) => {
        if (payload) change((current) => [...current, payload]);
      }),
      // A handler of its own per subscription: the bridge keeps handlers by identity, and the
      // previous subscription's late removal must not take this one away.
      bridge.listen("collect-shortcut", () => startArea()),
    ];
    return () => {
      for (const stop of stops) void stop.then((unlisten) => unlisten()).catch(() => {});
    };
  }, [bridge, change, startArea]);

  useEffect(() => {
    let gone = false;
    if (parts.length === 0) return setViews([]);
    bridge
      .invoke("area_views", { parts })
      .then((next) => !gone && setViews(next))
      .catch(() => {});
    return () => {
      gone = true;
    };
  }, [bridge, parts]);

  const copyAll = useCallback(async () => {
    if (parts.length === 0 || progress !== null) return;
    await chain.current;
    // The session is copied as saved, which once the chain has run is the session on screen.
    const id = sessionId.current;
    if (id === null || saveFailure.current !== null) {
      showToast({ text: saveFailure.current ?? "Couldn't save the session.", tone: "err" });
      return;
    }
    let cleaned = false;
    if (cleaning.active.length > 0) {
      setProgress({ line: "Getting ready to clean", value: null });
      const running = port.cleanCapture(id, cleaning.active, (p: CleaningProgress) =>
        setProgress({
          line: progressText(p),
          value: p.total === 0 ? null : Math.round((p.done / p.total) * 100),
        }),
      );
      job.current = running;
      try {
        cleaned = (await running.result).cleaned !== null;
        await bridge.emit("captures-changed");
      } catch (failure) {
        if (job.current === running) showToast({ text: failureText(failure), tone: "err" });
        return;
      } finally {
        const mine = job.current === running;
        job.current = null;
        if (mine) setProgress(null);
      }
    }
    const result = await bridge
      .invoke("copy_captures", { ids: [id], format, version: cleaned ? "cleaned" : "original" })
      .catch((failure) => ({
        copied: false as const,
        reason: "error",
        message: failureText(failure),
      }));
    if (!result.copied) showToast({ text: result.message, tone: "err" });
    else
      showToast({
        text: `${cleaned ? "Cleaned and copied" : "Copied"} ${areas(parts.length)} as ${formatName(format)}`,
      });
  }, [bridge, parts, format, progress, cleaning.active, port, showToast]);

  const stop = useCallback(() => {
    const running = job.current;
    job.current = null;
    setProgress(null);
    running?.cancel();
  }, []);

  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      if (confirming) return;
      if (event.key === "Escape") {
        event.preventDefault();
        close();
      } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c") {
        if ((window.getSelection()?.toString() ?? "") !== "") return;
        event.preventDefault();
        void copyAll();
      }
    }
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [confirming, close, copyAll]);

  const busy = progress !== null;
  const drag = dragRegion(bridge, "collect");
  const move = (index: number, by: number) =>
    change((current) => {
      const next = [...current];
      [next[index], next[index + by]] = [next[index + by], next[index]];
      return next;
    });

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
        <FormatTabs
          value={format}
          onChange={(next) => {
            setFormat(next);
            if (parts.length > 0) void save(parts, next);
          }}
        />
      </div>
      <div class="window-body">
        <ol class="areas" aria-label="Collected areas">
          {parts.length === 0 ? (
            <li class="area area-empty">
              <Icon name="plus" />
              <span>
                Add the first area
                {collectShortcut && (
                  <>
                    {", or press "}
                    <KeyCaps accelerator={collectShortcut} os={os} />
                  </>
                )}
                .
              </span>
            </li>
          ) : (
            parts.map((_, index) => {
              const view = views[index];
              const number = index + 1;
              return (
                <li class="area" key={index}>
                  <span class="area-number">{number}</span>
                  <span class="area-snippet">
                    {view && (
                      <>
                        <strong>{view.title}</strong> {snippetRest(view)}
                      </>
                    )}
                  </span>
                  <span class="area-actions">
                    <IconButton
                      icon="up"
                      label={`Move area ${number} up`}
                      title="Move up"
                      disabled={index === 0}
                      onClick={() => move(index, -1)}
                    />
                    <IconButton
                      icon="down"
                      label={`Move area ${number} down`}
                      title="Move down"
                      disabled={index === parts.length - 1}
                      onClick={() => move(index, 1)}
                    />
                    <IconButton
                      icon="close"
                      label={`Remove area ${number}`}
                      title="Remove"
                      onClick={() => change((current) => current.filter((__, i) => i !== index))}
                    />
                  </span>
                </li>
              );
            })
          )}
        </ol>
        {progress && (
          <div class="cleaning">
            <p class="cleaning-line">
              <span class="spinner" aria-hidden="true" /> {progress.line}
            </p>
            <ProgressBar value={progress.value} label="Cleaning" />
            <button type="button" class="btn" onClick={stop}>
              Stop
            </button>
          </div>
        )}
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
            setParts([]);
            void save([], format).then(close);
          }}
        />
      )}
    </FloatingWindow>
  );
}

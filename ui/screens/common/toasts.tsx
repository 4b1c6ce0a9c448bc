// Toasts: short messages at the bottom of a window. One provider per window; every screen under it
// shows toasts through `useToasts().showToast`.
import { createContext, type ComponentChildren } from "preact";
import { useCallback, useContext, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { Icon } from "./icons";

export type ToastTone = "ok" | "info" | "warn" | "err";

export interface ToastOptions {
  text: string;
  tone?: ToastTone;
  action?: { label: string; onClick: () => void };
  duration?: number;
}

interface Toast extends ToastOptions {
  id: number;
  leaving: boolean;
}

export const kToastLeaveMs = 200;
export const kToastMs = 2600;
export const kToastWithActionMs = 8000;

interface ToastApi {
  showToast: (toast: ToastOptions) => void;
}

const ToastContext = createContext<ToastApi>({ showToast: () => {} });

export function useToasts(): ToastApi {
  return useContext(ToastContext);
}

export function ToastProvider({ children }: { children: ComponentChildren }) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const nextId = useRef(1);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const later = useCallback((ms: number, run: () => void) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      run();
    }, ms);
    timers.current.add(timer);
  }, []);

  const dismiss = useCallback(
    (id: number) => {
      setToasts((shown) =>
        shown.map((toast) => (toast.id === id ? { ...toast, leaving: true } : toast)),
      );
      later(kToastLeaveMs, () => setToasts((shown) => shown.filter((toast) => toast.id !== id)));
    },
    [later],
  );

  const showToast = useCallback(
    (options: ToastOptions) => {
      const id = nextId.current++;
      setToasts((shown) => [
        ...shown.map((toast) => ({ ...toast, leaving: true })),
        { ...options, id, leaving: false },
      ]);
      // Every older toast started leaving just now.
      later(kToastLeaveMs, () => setToasts((shown) => shown.filter((toast) => toast.id >= id)));
      const duration = options.duration ?? (options.action ? kToastWithActionMs : kToastMs);
      later(duration, () => dismiss(id));
    },
    [later, dismiss],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const api = useMemo(() => ({ showToast }), [showToast]);
  return (
    <ToastContext.Provider value={api}>
      {children}
      <div class="toasts">
        {toasts.map((toast) => (
          <ToastView key={toast.id} toast={toast} onDismiss={() => dismiss(toast.id)} />
        ))}
      </div>
    </ToastContext.Provider>
  );
}

function ToastView({ toast, onDismiss }: { toast: Toast; onDismiss: () => void }) {
  const tone = toast.tone ?? "ok";
  return (
    <div
      class={`toast toast-${tone}${toast.leaving ? " toast-leaving" : ""}`}
      role={tone === "err" ? "alert" : "status"}
      data-toast-id={toast.id}
    >
      {tone === "ok" && <Icon name="check" />}
      {(tone === "warn" || tone === "err") && <Icon name="alert" />}
      <span class="toast-text">{toast.text}</span>
      {toast.action && (
        <button
          type="button"
          class="btn btn-quiet"
          onClick={() => {
            toast.action?.onClick();
            onDismiss();
          }}
        >
          {toast.action.label}
        </button>
      )}
    </div>
  );
}

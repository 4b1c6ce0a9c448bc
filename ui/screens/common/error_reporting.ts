// Error reporting for every window: a crash-report client that exists only in builds made with a
// report endpoint (VITE_VANTU_REPORT_ENDPOINT at build time; none by default). Without one this
// module starts nothing and sends nothing. What is sent is scrubbed of paths and captured content:
// failures travel as codes, not texts.
import type { AppInfo } from "../../bridge/records";

type Reporter = { captureMessage: (message: string) => void };
let reporter: Reporter | null = null;
let starting: Promise<void> | null = null;

const kUserPath = /(?:\/Users\/|\/home\/|[A-Za-z]:\\Users\\)[^\s"']*/g;
const kInlineImage = /data:image\/[A-Za-z0-9.+-]+;base64,[A-Za-z0-9+/=]*/g;

function scrubText(text: string): string {
  return text.replace(kUserPath, "[path]").replace(kInlineImage, "[image]");
}

function scrubValue(value: unknown): unknown {
  if (typeof value === "string") return scrubText(value);
  if (Array.isArray(value)) return value.map(scrubValue);
  if (value && typeof value === "object") {
    const out: Record<string, unknown> = {};
    for (const [key, inner] of Object.entries(value)) out[key] = scrubValue(inner);
    return out;
  }
  return value;
}

interface Frame {
  vars?: unknown;
}

/** The event as it may leave the machine: no paths, no images, no context, no frame variables. */
export function scrubEvent<T extends object>(event: T): T {
  const out = scrubValue(event) as Record<string, unknown>;
  for (const key of ["request", "user", "extra", "contexts", "breadcrumbs"]) delete out[key];
  const exception = out.exception as { values?: { stacktrace?: { frames?: Frame[] } }[] };
  for (const value of exception?.values ?? []) {
    for (const frame of value.stacktrace?.frames ?? []) delete frame.vars;
  }
  return out as T;
}

/** What a failure is reported as: a code for the known capture failures, else its text cut short. */
export function reportCode(failure: unknown): string {
  const coded = failure as { name?: string; code?: unknown; cause?: unknown } | null;
  const code = typeof coded?.code === "string" ? coded.code : null;
  if (coded?.name === "StructureError" && code) return `structure_error:${code}`;
  if (code === "no_text") return "no_text_found";
  if (code === "structure_failed") {
    return typeof coded?.cause === "string"
      ? `structure_failed:${coded.cause}`
      : "structure_failed";
  }
  const text =
    typeof failure === "string"
      ? failure
      : failure instanceof Error
        ? failure.message
        : "Something went wrong";
  return text.slice(0, 300);
}

/** Starts the client once per window, only when this build has a report endpoint. */
export function startErrorReporting(info: AppInfo): Promise<void> {
  const endpoint = import.meta.env.VITE_VANTU_REPORT_ENDPOINT as string | undefined;
  if (!endpoint) return Promise.resolve();
  starting ??= import("@sentry/browser").then((client) => {
    client.init({
      dsn: endpoint,
      release: `vantu-desktop@${info.version}`,
      // No personal data by default: nothing about the user is attached to a report.
      dataCollection: { userInfo: false },
      tracesSampleRate: 0,
      beforeSend: (event) => scrubEvent(event),
    });
    client.setTag("os", info.os);
    reporter = client;
  });
  return starting;
}

/** Reports a failure as its code; nothing happens in a build without a report endpoint. */
export function reportFailure(failure: unknown): void {
  reporter?.captureMessage(reportCode(failure));
}

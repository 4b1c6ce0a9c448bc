// The feedback page. This build has no report endpoint, so it sends nothing: it says so and copies
// the message, with the app's version and the system's name, for the user to send themselves.
import { useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { feedbackText, kTooShort } from "./feedback_text";
import { Icon } from "../common/icons";
import { failureText } from "../common/failures";
import { useAppInfo } from "../common/hooks";

type Outcome = { tone: "ok" | "err"; text: string } | null;

export function Feedback({ bridge }: { bridge: Bridge }) {
  const info = useAppInfo(bridge) ?? { version: "", os: "" };
  const [message, setMessage] = useState("");
  const [email, setEmail] = useState("");
  const [outcome, setOutcome] = useState<Outcome>(null);

  const copy = async (event: Event) => {
    event.preventDefault();
    const text = feedbackText(message, email, info.version, info.os);
    if (text === null) {
      setOutcome({ tone: "err", text: kTooShort });
      return;
    }
    try {
      await bridge.invoke("clipboard_write_text", { text });
      setOutcome({ tone: "ok", text: "Copied with your Vantu version and system name." });
    } catch (error) {
      setOutcome({ tone: "err", text: failureText(error) });
    }
  };

  return (
    <section class="page feedback" aria-labelledby="feedback-heading">
      <h1 id="feedback-heading">Send feedback</h1>
      <p class="lead muted">
        Something broken, confusing or missing? Tell us. Your captures and timeline are never
        attached.
      </p>
      <form class="feedback-form" onSubmit={(event) => void copy(event)}>
        <label class="field">
          <span class="field-label">Message</span>
          <textarea
            rows={7}
            placeholder="What happened, and what did you expect?"
            value={message}
            onInput={(event) => setMessage(event.currentTarget.value)}
          />
        </label>
        <label class="field">
          <span class="field-label">
            Email <span class="muted">(optional, if you'd like a reply)</span>
          </span>
          <input
            type="email"
            value={email}
            autoComplete="email"
            onInput={(event) => setEmail(event.currentTarget.value)}
          />
        </label>
        <p class="muted note">Includes Vantu {info.version} and your system name, nothing else.</p>
        <div class="notice" role="note">
          This build of Vantu sends no reports. Copy your message and send it to us yourself.
        </div>
        <div class="form-actions">
          <button type="submit" class="btn btn-primary">
            <Icon name="copy" /> Copy message
          </button>
          {outcome && (
            <p class={`outcome ${outcome.tone}`} role={outcome.tone === "err" ? "alert" : "status"}>
              {outcome.tone === "ok" ? <Icon name="check" /> : <Icon name="alert" />} {outcome.text}
            </p>
          )}
        </div>
      </form>
    </section>
  );
}

// The text a feedback message travels as: the message, a blank line, the app's version and the
// system's name, and the reply address when one was given.

export const kTooShort = "Write a few words first.";

/** The feedback to send or copy, or null when the message is too short to mean anything. */
export function feedbackText(
  message: string,
  email: string,
  version: string,
  os: string,
): string | null {
  const text = message.trim();
  if (text.length < 3) return null;
  const reply = email.trim();
  return `${text}\n\nApp ${version} on ${os}${reply ? `\n${reply}` : ""}`;
}

// What the user reads of a failure.

/** The text of a failure: an error's message, a native message string, or a fallback. */
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === "string") return failure;
  return "Something went wrong";
}

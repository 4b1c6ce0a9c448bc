import { describe, expect, it } from "vitest";
import { feedbackText } from "./feedback_text";

describe("feedbackText", () => {
  it.each([
    ["two letters are refused", " ok ", "", null],
    ["three letters go", "Hi!", "", "Hi!\n\nApp 0.1.0 on linux"],
    [
      "the reply address follows",
      "  Crashes on paste \n",
      " me@example.org ",
      "Crashes on paste\n\nApp 0.1.0 on linux\nme@example.org",
    ],
  ])("%s", (_what, message, email, expected) => {
    expect(feedbackText(message, email, "0.1.0", "linux")).toBe(expected);
  });
});

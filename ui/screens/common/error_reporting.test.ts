import { describe, expect, it } from "vitest";
import { CommandError } from "../../bridge/bridge";
import { reportCode, reportFailure, scrubEvent, startErrorReporting } from "./error_reporting";

describe("error reporting", () => {
  it("scrubs paths and inline images everywhere and drops context and frame variables", () => {
    const event = {
      message: 'cannot open /home/ann/notes.txt: gone, and "C:\\Users\\Bo\\a b.png"',
      exception: {
        values: [
          {
            value: "at /Users/kim/x.js data:image/png;base64,iVBORw0KG+/= end",
            stacktrace: { frames: [{ filename: "/home/ann/app.js", vars: { text: "secret" } }] },
          },
        ],
      },
      request: { url: "x" },
      user: { id: 1 },
      extra: { text: "captured" },
      contexts: { os: {} },
      breadcrumbs: [{ message: "typed" }],
      tags: { os: "linux" },
    };
    expect(scrubEvent(event)).toEqual({
      message: 'cannot open [path] gone, and "[path] b.png"',
      exception: {
        values: [
          {
            value: "at [path] [image] end",
            stacktrace: { frames: [{ filename: "[path]" }] },
          },
        ],
      },
      tags: { os: "linux" },
    });
  });

  it.each([
    [
      { name: "StructureError", code: "line_reused", message: "Line 3 was used twice" },
      "structure_error:line_reused",
    ],
    [
      new CommandError("NoTextError", "no_text", "No text found in this selection"),
      "no_text_found",
    ],
    [
      new CommandError(
        "StructureFailedError",
        "structure_failed",
        "Couldn't structure this capture.",
      ),
      "structure_failed",
    ],
    [
      new CommandError("StructureFailedError", "structure_failed", "Couldn't…", "line_reused"),
      "structure_failed:line_reused",
    ],
    // A message alone is no code, whatever it says.
    ["No text found in this selection", "No text found in this selection"],
    ["x".repeat(400), "x".repeat(300)],
    [{ odd: true }, "Something went wrong"],
  ])("reports %j as a code", (failure, code) => {
    expect(reportCode(failure)).toBe(code);
  });

  it("starts nothing and sends nothing without a build-time endpoint", async () => {
    await startErrorReporting({ version: "0.1.0", os: "linux" });
    expect(() => reportFailure("anything")).not.toThrow();
    expect((globalThis as { __SENTRY__?: unknown }).__SENTRY__).toBeUndefined();
  });
});

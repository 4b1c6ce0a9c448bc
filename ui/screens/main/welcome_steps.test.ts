import { describe, expect, it } from "vitest";
import { currentStep, welcomeSteps, type WelcomeFacts } from "./welcome_steps";

const facts = (over: Partial<WelcomeFacts>): WelcomeFacts => ({
  modelReady: false,
  permission: "not_required",
  os: "linux",
  hasCapture: false,
  ...over,
});

const summary = (f: WelcomeFacts) =>
  welcomeSteps(f).map(
    (s) => `${s.number} ${s.id}${s.done ? " done" : ""}${s.current ? " current" : ""}`,
  );

describe("first-run steps", () => {
  it.each<[string, Partial<WelcomeFacts>, 1 | 2 | 3, string[]]>([
    ["Linux without the model", {}, 1, ["1 model current", "2 try"]],
    ["Linux once the model is ready", { modelReady: true }, 3, ["1 model done", "2 try current"]],
    [
      "Linux with a capture made",
      { modelReady: true, hasCapture: true },
      3,
      ["1 model done", "2 try done"],
    ],
    ["a capture but no model yet", { hasCapture: true }, 1, ["1 model current", "2 try"]],
    [
      "macOS denied",
      { os: "macos", modelReady: true, permission: "denied" },
      2,
      ["1 model done", "2 permission current", "3 try"],
    ],
    [
      "macOS allowed",
      { os: "macos", modelReady: true, permission: "granted" },
      3,
      ["1 model done", "2 permission done", "3 try current"],
    ],
  ])("%s", (_what, over, step, expected) => {
    const f = facts(over);
    expect(currentStep(f)).toBe(step);
    expect(summary(f)).toEqual(expected);
  });
});

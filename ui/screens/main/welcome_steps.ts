// The first-run setup's steps, derived from live state only: the page stores no progress of its
// own, so leaving and coming back shows the true state.

export type Permission = "granted" | "denied" | "not_required";

export interface WelcomeFacts {
  modelReady: boolean;
  permission: Permission;
  os: string;
  hasCapture: boolean;
}

export type StepId = "model" | "permission" | "try";

export interface WelcomeStep {
  id: StepId;
  number: number;
  title: string;
  done: boolean;
  current: boolean;
}

/** 1 until the model is ready; then 2 on macOS while screen recording is denied; otherwise 3. */
export function currentStep(facts: WelcomeFacts): 1 | 2 | 3 {
  if (!facts.modelReady) return 1;
  if (facts.os === "macos" && facts.permission === "denied") return 2;
  return 3;
}

/** The steps shown: three on macOS, two elsewhere (there is nothing to allow). */
export function welcomeSteps(facts: WelcomeFacts): WelcomeStep[] {
  const current = currentStep(facts);
  const steps: WelcomeStep[] = [
    {
      id: "model",
      number: 1,
      title: "Download the reading model",
      done: facts.modelReady,
      current: current === 1,
    },
  ];
  if (facts.os === "macos") {
    steps.push({
      id: "permission",
      number: 2,
      title: "Allow Screen Recording",
      done: facts.permission !== "denied",
      current: current === 2,
    });
  }
  steps.push({
    id: "try",
    number: steps.length + 1,
    title: "Try it",
    done: facts.hasCapture && current === 3,
    current: current === 3 && !facts.hasCapture,
  });
  return steps;
}

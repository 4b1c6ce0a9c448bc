// The cleaners as screens list them, in catalogue order (also the order they run in).
import type { CleaningProgress } from "../../bridge/records";

export interface CleanerWording {
  id: string;
  label: string;
  detail: string;
  working: string;
}

export const kCleaners: readonly CleanerWording[] = [
  {
    id: "secrets",
    label: "Hide secrets",
    detail:
      "Passwords, API keys, tokens, private keys and connection strings become labelled blanks.",
    working: "Hiding secrets",
  },
  {
    id: "personal",
    label: "Hide personal details",
    detail:
      "Names, emails, phone numbers, addresses and ID numbers. The same person gets the same stand-in throughout.",
    working: "Hiding personal details",
  },
  {
    id: "company",
    label: "Make it about any company",
    detail:
      "Names, customers, figures, dates and plans are swapped for generic ones. The story stays, the specifics go.",
    working: "Making it about any company",
  },
  {
    id: "tone",
    label: "Sound less like AI",
    detail:
      "Rewrites stock phrases, em dashes and the even rhythm that machine-written text tends to have.",
    working: "Making it sound less like AI",
  },
  {
    id: "reword",
    label: "Reword",
    detail:
      "Changes at least one word in ten in every passage, keeping the meaning, names, numbers and terms.",
    working: "Rewording",
  },
];

/** The given ids that are cleaners, in catalogue order, each once. */
export function inCatalogueOrder(ids: readonly string[]): string[] {
  return kCleaners.map((cleaner) => cleaner.id).filter((id) => ids.includes(id));
}

/** "Hiding secrets · 2 of 3": the cleaner at work and, for several requests, which one. */
export function progressText(progress: CleaningProgress): string {
  const working =
    kCleaners.find((cleaner) => cleaner.id === progress.cleaner)?.working ?? progress.cleaner;
  if (progress.total <= 1) return working;
  return `${working} · ${Math.min(progress.done + 1, progress.total)} of ${progress.total}`;
}

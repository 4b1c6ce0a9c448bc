// How screens name the four output formats.
import type { Format } from "../../bridge/records";

export const kFormats: readonly Format[] = ["plain", "rich", "markdown", "visual"];

interface FormatWording {
  tab: string;
  inSentences: string;
  hint: string;
}

const kWording: Record<Format, FormatWording> = {
  plain: { tab: "Plain", inSentences: "plain text", hint: "Pastes anywhere" },
  rich: {
    tab: "Rich",
    inSentences: "rich text",
    hint: "Headings and tables for Docs, Word, Mail and Notion",
  },
  markdown: { tab: "Markdown", inSentences: "Markdown", hint: "For notes, issues and READMEs" },
  visual: { tab: "Visual", inSentences: "Visual", hint: "Keeps columns lined up in monospace" },
};

export function formatTab(format: Format): string {
  return kWording[format].tab;
}

/** The format's name inside a sentence: "Copied as rich text". */
export function formatName(format: Format): string {
  return kWording[format].inSentences;
}

export function formatHint(format: Format): string {
  return kWording[format].hint;
}

export function isFormat(value: unknown): value is Format {
  return kFormats.includes(value as Format);
}

import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";
import { fakeBridge, type Handler } from "../../testing/fake_bridge";
import { kSettings } from "../main/test_store";
import { DocumentsWindow } from "./documents_window";

const settings = kSettings;
const source = { kind: "document", format: "docx", name: "notes.docx", pages: 1, ocrPages: 0 };
const saved = {
  id: 7,
  title: "notes.docx",
  sourceName: "notes.docx",
  wordCount: 3,
  source,
  cleaned: null,
  cleanedSummary: "",
};
const file = { path: "/tmp/notes.docx", name: "notes.docx", size: 20480 };
// What the app answers for a reading: the saved document's view and its first preview.
const read = () => ({
  capture: saved,
  preview: { format: "plain", text: "Three words here", html: null },
});

function show(handlers: Record<string, Handler> = {}) {
  const fake = fakeBridge({
    app_info: () => ({ version: "0.1.0", os: "linux" }),
    load_settings: () => settings,
    model_status: () => ({ state: "ready", id: "m", version: "v" }),
    preview_captures: () => ({ text: "Three words here", html: null, hasCleaned: false }),
    copy_captures: () => ({ copied: true, format: "plain", words: 3 }),
    cancel_job: () => null,
    close_window: () => null,
    ...handlers,
  });
  render(<DocumentsWindow bridge={fake.bridge} />);
  return fake;
}

/** Until the window has asked for the os, the settings and the model, it reads nothing. */
async function opened(fake: ReturnType<typeof show>) {
  await waitFor(() => expect(fake.callsOf("model_status")).toHaveLength(1));
  await new Promise((resolve) => setTimeout(resolve, 0));
}

afterEach(cleanup);

describe("documents window", () => {
  it("reads a chosen file, saves it as a document, copies it and shows it", async () => {
    const fake = show({ read_document_file: read });
    await waitFor(() =>
      screen.getByText("PDF, Word, PowerPoint, Markdown, Plain text or Rich text"),
    );
    fake.fire("file-chosen", file);
    await waitFor(() => screen.getByText("Copied as plain text"));
    expect(fake.callsOf("read_document_file")[0]).toMatchObject({ path: "/tmp/notes.docx" });
    // Read and saved in one call: the document itself never travels back.
    expect(fake.jobs.map((job) => job.name)).toEqual(["read_document_file"]);
    expect(fake.emitted.map((e) => e.name)).toEqual(["captures-changed"]);
    expect(screen.getByRole("heading", { name: "notes.docx" })).toBeTruthy();
    expect(screen.getByText("Word · 3 words")).toBeTruthy();
    await waitFor(() => screen.getByText("Three words here"));
    // The first preview comes with the saved record; another format is asked for.
    expect(fake.callsOf("preview_captures")).toEqual([]);
    fireEvent.keyDown(document.body, { key: "3" });
    await waitFor(() => expect(fake.callsOf("preview_captures")).toHaveLength(1));
    expect(fake.callsOf("preview_captures")[0]).toEqual({
      ids: [7],
      format: "markdown",
      version: "original",
    });
  });

  it("cleans a saved document with the chosen cleaners and copies the cleaned version", async () => {
    const fake = show({
      load_settings: () => ({ ...settings, cleaners: ["personal"] }),
      read_document_file: read,
      // A cleaning answers the whole record; the window keeps its own view of it.
      clean_capture: () => ({
        ...saved,
        parts: [{ blocks: [], meta: { source } }],
        plainText: "Three words here",
        cleaned: { cleaners: ["personal"], parts: [], report: {}, at: "2026-01-01T10:00:01.000Z" },
        cleanedSummary: "1 name hidden",
      }),
    });
    await opened(fake);
    fake.fire("file-chosen", file);
    await waitFor(() => screen.getByText("Cleaned and copied as plain text"));
    expect(fake.callsOf("clean_capture")).toEqual([{ id: 7, cleaners: ["personal"] }]);
    expect(fake.callsOf("copy_captures")).toEqual([
      { ids: [7], format: "plain", version: "cleaned" },
    ]);
    expect(screen.getByText("Word · 3 words")).toBeTruthy();
    expect(screen.getByTitle("1 name hidden")).toBeTruthy();
  });

  it.each([
    [
      "a DocumentError by its code",
      { name: "DocumentError", code: "unsupported", message: "Vantu reads PDF, Word." },
      "Can't read this kind of file",
      "Vantu reads PDF, Word.",
    ],
    [
      "a message alone",
      "cannot open the file: No such file",
      "Couldn't read this document",
      "cannot open the file: No such file",
    ],
  ])("shows %s in the error card", async (_what, rejection, headline, sentence) => {
    const fake = show({
      read_document_file: () => {
        throw rejection;
      },
    });
    await opened(fake);
    fake.fire("file-chosen", file);
    await waitFor(() => screen.getByText(headline));
    expect(screen.getByText(sentence)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    await waitFor(() => screen.getByText("Drop a document"));
  });

  it("ignores a second file while reading; Escape stops the reading silently", async () => {
    const fake = show({ read_document_file: () => new Promise(() => {}) });
    await opened(fake);
    fake.fire("file-chosen", file);
    await waitFor(() => screen.getByText("Opening the file"));
    const [job] = fake.jobs;
    fake.fire("reading-progress", {
      phase: "reading",
      done: 1,
      total: 2,
      ocrPages: 0,
      jobId: job.id,
    });
    await waitFor(() => screen.getByText("Page 2 of 2"));
    for (const [stage, detail] of [
      ["loading-model", "Part 1 of 2 · Loading the model"],
      ["laying-out", "Part 1 of 2 · Laying it out"],
    ]) {
      fake.fire("reading-progress", {
        phase: "structuring",
        done: 0,
        total: 2,
        ocrPages: 0,
        stage,
        jobId: job.id,
      });
      await waitFor(() => screen.getByText(detail));
    }
    fake.fire("file-chosen", { ...file, name: "other.pdf" });
    expect(fake.callsOf("read_document_file")).toHaveLength(1);
    fireEvent.keyDown(document.body, { key: "Escape" });
    await waitFor(() => screen.getByText("Drop a document"));
    expect(fake.callsOf("cancel_job")).toHaveLength(1);
    expect(fake.callsOf("close_window")).toEqual([]);
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.keyDown(document.body, { key: "Escape" });
    await waitFor(() => expect(fake.callsOf("close_window")).toEqual([{ label: "documents" }]));
  });

  it("asks for the model before reading anything", async () => {
    const fake = show({
      model_status: () => ({ state: "missing", id: "m", version: "v" }),
      open_main: () => null,
    });
    await waitFor(() => screen.getByText("One more step"));
    fake.fire("file-chosen", file);
    fireEvent.click(screen.getByRole("button", { name: "Set it up" }));
    await waitFor(() => expect(fake.callsOf("open_main")).toEqual([{ route: "welcome" }]));
    expect(fake.callsOf("read_document_file")).toEqual([]);
  });
});

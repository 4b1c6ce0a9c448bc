// What the documents window keeps of a saved document: the record's view without its tree and
// texts (the native side answers it so when saving; a long document's tree is most of its record,
// and the window draws none of it).
import type { CaptureRecord, DocumentSource, DocumentRecord } from "../../bridge/records";

/** The same view of a whole record (a cleaning answers one). */
export function documentRecord(record: CaptureRecord): DocumentRecord {
  const meta = record.parts[0]?.meta as { source?: DocumentSource } | undefined;
  return {
    id: record.id,
    title: record.title,
    sourceName: record.sourceName,
    wordCount: record.wordCount,
    source: meta?.source ?? null,
    cleaned: record.cleaned && { cleaners: record.cleaned.cleaners },
    cleanedSummary: record.cleanedSummary,
  };
}

// Capture records: every capture, collect session and document read is one row of the captures
// table. Saving, loading, the timeline query with its word search and pinned filter, pinning,
// deleting and undoing a delete, the bulk delete, the retention purge and storing a cleaned
// version. Each operation is a single statement, so none holds a transaction open.
//
// Every function runs on the calling thread's connection of the given database. A failed query
// throws Error with the database's message; a stored tree_json or clean_json that does not parse
// makes loading that capture throw Error with the parser's message. Operations that change
// captures say whether they did (a count, a flag or the new id) so callers know when to announce
// "captures-changed".
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/store/capture_record.h"
#include "core/store/database.h"
#include "core/structure/block_tree.h"

namespace vantu::store {

using structure::CapturePart;
using structure::CleanedVersion;
using structure::Format;

inline constexpr char kKindCapture[] = "capture";
inline constexpr char kKindSession[] = "session";
inline constexpr char kKindDocument[] = "document";

// The timeline shows at most this many captures unless asked for another limit.
inline constexpr int kDefaultListLimit = 500;

// The sums over a list of parts and their plain rendering (the parts' plain texts joined with a
// blank line), as a capture row stores them.
struct CaptureTotals {
  std::int64_t words = 0;
  std::int64_t lines = 0;
  std::int64_t blocks = 0;
  QString plain;
};

// Pure.
CaptureTotals capture_totals(const std::vector<CapturePart>& parts);

// Saves a new capture and gives its id. The row takes its time, os and model from the first part.
// An empty kind counts as "capture". Throws Error "Nothing to save" without parts and "The capture
// could not be saved" when the database reports no new row.
std::int64_t saveCapture(Database& db, const std::vector<CapturePart>& parts, Format format,
                         const QString& kind = kKindCapture,
                         const std::optional<QString>& sourceName = std::nullopt);

// One capture, or nothing when there is no row with that id. Throws Error "capture N cannot be
// read: <reason>" when its stored tree or cleaned version does not read.
std::optional<CaptureRecord> getCapture(Database& db, std::int64_t id);

// A stored row whose tree or cleaned version does not read (another program wrote it, the file
// was damaged): its id and why.
struct UnreadableCapture {
  std::int64_t id = 0;
  std::string reason;
};

// A statement and its positional parameters.
struct Statement {
  QString sql;
  QVariantList params;
};

// The timeline query listCaptures runs, built from the search terms, the filter and the limit.
// Pure.
Statement timeline_query(const QString& search, bool pinnedOnly, int limit);

// The timeline, newest first (the higher id first at equal times). Every whitespace-separated
// term of the search must occur in the original plain text (LIKE: ASCII letters match either case,
// '%', '_' and '\' match themselves); a search of only whitespace lists everything. A row that
// does not read is left out, and named in `unreadable` when one is given: one bad row never
// hides the others.
std::vector<CaptureRecord> listCaptures(Database& db, const QString& search = {},
                                        bool pinnedOnly = false, int limit = kDefaultListLimit,
                                        std::vector<UnreadableCapture>* unreadable = nullptr);

// The captures with these ids, in the order given; ids without a row are left out. No query for
// an empty list. Throws as getCapture for a row that does not read.
std::vector<CaptureRecord> getCaptures(Database& db, const std::vector<std::int64_t>& ids);

// Stores a cleaned version, or clears it when given none. Gives whether a row was changed.
bool setCleaned(Database& db, std::int64_t id, const std::optional<CleanedVersion>& cleaned);

// Rewrites a capture's content (format, totals, plain text, tree) and clears its cleaned version;
// time, kind, os and model stay as first saved. Throws Error "Nothing to save" without parts.
// Gives whether a row was changed.
bool replaceParts(Database& db, std::int64_t id, const std::vector<CapturePart>& parts,
                  Format format);

// Pins or unpins. Gives whether a row was changed.
bool setPinned(Database& db, std::int64_t id, bool pinned);

// Deletes one capture. Gives whether a row was deleted.
bool deleteCapture(Database& db, std::int64_t id);

// Puts a deleted capture back with its id, pin and cleaned version (the undo of a delete). Throws
// Error with the database's message when a row with that id exists.
void restoreCapture(Database& db, const CaptureRecord& record);

// Deletes every unpinned capture, or every capture when told to include pinned ones. Gives the
// number deleted.
std::int64_t deleteAllCaptures(Database& db, bool includePinned);

// Captures created before this ISO 8601 UTC timestamp are expired: `now` minus the retention days.
// Pure.
QString retention_cutoff(std::int64_t days, const QDateTime& now);

// How many unpinned captures are older than the retention period. Retention 0 ("Forever") gives 0
// without touching the database. Days other than the retention choices (7, 30, 90, 0) are refused
// with check_retention_days's Error before anything runs.
std::int64_t countExpired(Database& db, std::int64_t days, const QDateTime& now);

// Deletes the unpinned captures older than the retention period and gives how many went.
// Retention 0 ("Forever") deletes nothing without touching the database. Days other than the
// retention choices are refused as by countExpired, so a wrong value can never empty the timeline.
std::int64_t purgeExpired(Database& db, std::int64_t days, const QDateTime& now);

// A record as the screens receive it: {"id", "createdAt", "kind", "format", "wordCount",
// "lineCount", "blockCount", "os", "modelId", "modelVersion", "plainText", "parts", "pinned",
// "sourceName", "cleaned"}, with null for a missing source name or cleaned version.
json::Json to_json(const CaptureRecord& record);

// The reverse of to_json, for a record handed back by a screen (the undo of a delete). Throws
// Error naming the first value of the wrong shape.
CaptureRecord record_from_json(const json::Json& value);

}  // namespace vantu::store

// What a stored capture shows: the parts to show for a version (the cleaned ones unless the
// original is asked for), the plain text a screen shows, and the capture's title and snippet in
// lists.
// Pure functions over records; thread-safe.
#pragma once

#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "core/store/capture_record.h"
#include "core/structure/block_tree.h"

namespace vantu::store {

// Which version of a capture to show or copy.
enum class Version { Cleaned, Original };

// "cleaned" or "original"; nothing for any other text.
std::optional<Version> parse_version(std::string_view name);

// The cleaned parts for Version::Cleaned when the record has a cleaned version, else the record's
// own parts.
const std::vector<structure::CapturePart>& partsToShow(const CaptureRecord& record,
                                                       Version version = Version::Cleaned);

// The cleaned parts rendered plain and joined with a blank line when there is a cleaned version,
// else the stored plain text.
QString shownPlainText(const CaptureRecord& record);

// The first heading of the parts to show, else the document's file name, else the first non-empty
// line of the shown plain text, else "Empty capture".
QString captureTitle(const CaptureRecord& record);

// A list row shows at most this many UTF-16 units of snippet: two lines of a wide window.
inline constexpr qsizetype kSnippetLength = 240;

// The shown plain text without the first occurrence of the title, whitespace runs collapsed to one
// space, trimmed, and cut at kSnippetLength.
QString capture_snippet(const CaptureRecord& record, const QString& title);

}  // namespace vantu::store

// A stored capture as the logic holds it: one row of the captures table with its block trees and
// cleaned version read. The store makes and reads them (captures.h); the screens receive them as
// JSON (captures.h, to_json) with the derived views of capture_views.h.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::store {

struct CaptureRecord {
  std::int64_t id = 0;
  QString createdAt;
  QString kind;  // "capture", "session" or "document"
  structure::Format format = structure::Format::Plain;
  std::int64_t wordCount = 0;
  std::int64_t lineCount = 0;
  std::int64_t blockCount = 0;
  QString os;
  QString modelId;
  QString modelVersion;
  QString plainText;
  std::vector<structure::CapturePart> parts;
  bool pinned = false;
  std::optional<QString> sourceName;
  std::optional<structure::CleanedVersion> cleaned;
};

}  // namespace vantu::store

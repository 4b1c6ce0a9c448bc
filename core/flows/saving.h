// What the screens and vantu-cli make, saved as captures: the one save in the default format of
// the settings, the collect session's save and a read document's. Every function runs on the
// calling thread's connection and throws Error with the store's message.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/store/database.h"
#include "core/structure/block_tree.h"

namespace vantu::flows {

// Saves the parts as a new capture of `kind` in the default format of the settings as they are
// now, with `cleaned` stored beside them when given; gives its id.
std::int64_t save_in_default_format(
    store::Database& db, const std::vector<structure::CapturePart>& parts, const QString& kind,
    const std::optional<QString>& sourceName = std::nullopt,
    const std::optional<structure::CleanedVersion>& cleaned = std::nullopt);

// A collect session saved as it is now: with no areas, its capture `id` (when it has one) is
// deleted; without an id, or when that capture is gone (deleted from the captures list meanwhile),
// a new capture of kind "session" holds the areas in `format`; otherwise that capture's areas and
// format are rewritten, which clears a cleaned version stored earlier. Gives the session's id
// afterwards, nothing once it has no areas.
std::optional<std::int64_t> save_session(store::Database& db, std::optional<std::int64_t> id,
                                         const std::vector<structure::CapturePart>& areas,
                                         structure::Format format);

// A document read from the file `name`, saved as a capture of kind "document" named after it in
// the default format of the settings as they are now (they may have changed while it was read),
// with its cleaned version when given; gives its id.
std::int64_t save_document(store::Database& db, const structure::CapturePart& part,
                           const QString& name,
                           const std::optional<structure::CleanedVersion>& cleaned = std::nullopt);

}  // namespace vantu::flows

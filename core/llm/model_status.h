// Whether the model can be used: "ready" only when the model file exists and the verified marker
// holds the manifest's digest. The digest is never recomputed here, so asking is cheap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/json.h"
#include "core/llm/manifest.h"

namespace vantu::llm {

struct ModelStatus {
  std::string state;  // "ready", "partial" or "missing"
  std::string id;
  std::string version;
  std::uint64_t size = 0;  // the manifest's size, never a measured one
  std::optional<std::string> error;
};

// {"state","id","version","size","error"} in that order; error null when absent.
json::Json to_json(const ModelStatus& status);

// Looks at the model directory. Throws Error only when the data directory is unknown; missing or
// damaged files just lower the state. Takes no lock; safe while a download runs.
ModelStatus model_status(const Manifest& m = manifest());

}  // namespace vantu::llm

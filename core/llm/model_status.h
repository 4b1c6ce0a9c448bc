// Whether the model can be used: "ready" only when the model file exists and the verified marker
// holds the manifest's digest. The digest is never recomputed here, so asking is cheap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/json.h"
#include "core/llm/manifest.h"

namespace vantu::llm {

// "ready": verified and usable; "partial": a download was begun; "missing": neither.
enum class ModelState { Missing, Partial, Ready };

// "missing", "partial" or "ready", as the screens receive it.
std::string_view state_name(ModelState state);

struct ModelStatus {
  ModelState state = ModelState::Missing;
  std::string id;
  std::string version;
  std::uint64_t size = 0;  // the manifest's size, never a measured one
  std::optional<std::string> error;

  bool ready() const { return state == ModelState::Ready; }
};

// {"state","id","version","size","error"} in that order; error null when absent.
json::Json to_json(const ModelStatus& status);

// Looks at the model directory. Throws Error only when the data directory is unknown; missing or
// damaged files just lower the state. Takes no lock; safe while a download runs.
ModelStatus model_status(const Manifest& m = manifest());

// The status of a model that is ready. Throws Error "The on-device model is not installed yet."
// when it is not, and as model_status.
ModelStatus ready_model_status(const Manifest& m = manifest());

}  // namespace vantu::llm

// The evaluated fixed part of a request kind, kept on disk so that it is evaluated once per model:
// <cache dir>/model-state/<model digest>/<name>.slot, where the name is a digest of the model's
// digest and the fixed part's text, so that a changed prompt or model makes a new state and never
// reuses a stale one. The folders are mode 0700 and the files 0600 (they hold the model's view of
// the instructions, which is the user's alone like the rest of the cache). States of any other
// model are removed when the folder of the ready model is made.
#pragma once

#include <QString>

namespace vantu::llm {

// How many tokens of a fixed part are kept: a multiple of the runner's batch of 512, so that the
// rest of a prompt is evaluated in exactly the batches of a run without the state and the answer
// stays the same token for token. A fixed part shorter than one batch keeps no state.
inline constexpr int kStateAlignment = 512;

// <cache dir>/model-state/<digest>, made private, with the states of other digests removed.
// Throws Error as paths::make_private_dir.
QString prefix_state_dir(const QString& model_digest);

// The file name (in prefix_state_dir) of the state of this fixed part of a prompt.
QString prefix_state_name(const QString& model_digest, const QString& prefix);

}  // namespace vantu::llm

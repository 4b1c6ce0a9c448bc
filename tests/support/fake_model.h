// Test helper: puts a "verified" model in place in the current data directory (use it inside an
// XdgSandbox), so run_llama accepts to run the runner stand-in. The model file is a few bytes; the
// status trusts the verified marker and never measures or hashes the file.
#pragma once

#include <QString>

#include "core/llm/manifest.h"

namespace vantu::testing {

// Writes the dummy model file and the marker holding the manifest's digest; returns the model
// path. Throws Error when the data directory is unknown; aborts the test on a write failure.
QString install_fake_model(const llm::Manifest& m = llm::manifest());

// Puts the real model file `file` in place as the manifest's verified model, through a symbolic
// link; returns the model path. For the tests that run llama.cpp on the tiny random model.
QString install_model_file(const QString& file);

}  // namespace vantu::testing

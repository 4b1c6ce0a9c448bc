/*
 * Pins how the files in the model directory decide the reported state, and the exact JSON text
 * built from it. Each table row writes its files into a sandbox of its own, so no row sees what an
 * earlier one left.
 */
#include "core/llm/model_status.h"

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "tests/support/test_files.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::llm {
namespace {

TEST(ModelStatus, StateFollowsTheFilesOnDisk) {
  const auto& m = manifest();
  const QByteArray digest = QByteArray::fromStdString(m.sha256);
  struct Case {
    const char* name;
    bool model;
    bool part;
    QByteArray marker;  // empty: no marker file
    ModelState state;
  };
  const Case cases[] = {
      {"nothing", false, false, {}, ModelState::Missing},
      {"only partial", false, true, {}, ModelState::Partial},
      {"unverified model beside partial", true, true, {}, ModelState::Partial},
      {"model without marker", true, false, {}, ModelState::Missing},
      {"marker with line feed", true, false, digest + "\n", ModelState::Ready},
      {"marker in upper case", true, false, digest.toUpper(), ModelState::Missing},
      {"marker without model", false, false, digest, ModelState::Missing},
      {"marker not UTF-8", true, false, QByteArray("\xff\xfe"), ModelState::Missing},
  };
  for (const auto& c : cases) {
    testing::XdgSandbox sandbox;
    const QString dir = model_dir();
    // The content is deliberately not a model: with a matching marker the row still expects Ready,
    // since the digest is taken from the marker and not computed from the file.
    if (c.model) vantu::testing::write_test_file(model_path(dir, m), "not really a model");
    if (c.part) vantu::testing::write_test_file(partial_path(dir, m), "partial");
    if (!c.marker.isEmpty()) vantu::testing::write_test_file(verified_marker(dir, m), c.marker);
    const auto status = model_status();
    EXPECT_EQ(status.state, c.state) << c.name;
    // Holds even for rows without a model file, and for the 18-byte fake one, because the size
    // comes from the manifest.
    EXPECT_EQ(status.size, 2497281120u) << c.name;
  }
}

TEST(ModelStatus, JsonKeepsKeyOrderAndNullError) {
  testing::XdgSandbox sandbox;
  EXPECT_EQ(json::dump(to_json(model_status())),
            R"({"state":"missing","id":"qwen3-4b-instruct-2507","version":"q4_k_m-1",)"
            R"("size":2497281120,"error":null})");
}

}  // namespace
}  // namespace vantu::llm

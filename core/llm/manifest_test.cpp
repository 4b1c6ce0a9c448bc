/*
 * Checks the compiled-in manifest against the expected release, then feeds parse_manifest small
 * documents to show which it refuses and which it accepts.
 */
#include "core/llm/manifest.h"

#include <gtest/gtest.h>

#include "core/base/errors.h"

namespace vantu::llm {
namespace {

TEST(Manifest, CompiledInManifestIsTheRelease) {
  const auto& m = manifest();
  EXPECT_EQ(m.id, "qwen3-4b-instruct-2507");
  EXPECT_EQ(m.version, "q4_k_m-1");
  EXPECT_EQ(m.file, "qwen3-4b-instruct-2507-q4_k_m.gguf");
  EXPECT_EQ(m.size, 2497281120u);
  EXPECT_EQ(m.sha256.size(), 64u);
  EXPECT_TRUE(m.url.starts_with("https://"));
}

TEST(Manifest, RequiresEveryKeyTheProgramReads) {
  EXPECT_THROW(parse_manifest(R"({"id":"a","version":"b","file":"c","url":"d","size":1})"), Error);
  // All six keys are present here, but size is the string "1", which get<std::uint64_t>() rejects
  // instead of converting.
  EXPECT_THROW(parse_manifest(R"({"id":"a","version":"b","file":"c","url":"d","sha256":"e",
                                  "size":"1"})"),
               Error);
  const auto m = parse_manifest(
      R"({"id":"a","version":"b","file":"c","url":"d","sha256":"e","size":7,"extra":true})");
  EXPECT_EQ(m.size, 7u);
}

}  // namespace
}  // namespace vantu::llm

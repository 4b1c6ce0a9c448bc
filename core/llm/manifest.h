// The one language model the system works with, described by model.json (compiled in), and where
// its files live: <data dir>/models/<file>, <file>.part while downloading, <file>.verified after
// the digest matched.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace vantu::llm {

struct Manifest {
  std::string id;
  std::string version;
  std::string file;
  std::string url;
  std::string sha256;
  std::uint64_t size = 0;
};

// The compiled-in manifest. Never fails: the build refuses a manifest that does not parse.
const Manifest& manifest();

// Reads a manifest document; keys it does not name are ignored. Throws Error when a named key is
// missing or of the wrong type.
Manifest parse_manifest(const std::string& json_text);

// <data dir>/models, not created here. Throws Error when the data directory is unknown.
QString model_dir();

// The three files of a model in a model directory.
QString model_path(const QString& dir, const Manifest& m);
QString partial_path(const QString& dir, const Manifest& m);
QString verified_marker(const QString& dir, const Manifest& m);

}  // namespace vantu::llm

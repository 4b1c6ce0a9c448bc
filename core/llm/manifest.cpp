/*
 * Turns manifest JSON into a Manifest and derives the paths of a model's files from it. manifest()
 * keeps one parsed copy, and the partial and marker paths both extend model_path, so they follow
 * the model's file name.
 */
#include "core/llm/manifest.h"

#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/base/paths.h"
#include "core/llm/manifest_data.h"

namespace vantu::llm {

Manifest parse_manifest(const std::string& json_text) {
  // Parsed outside the try, so malformed text is not reported as an incomplete manifest.
  const auto doc = json::parse(json_text);
  try {
    return Manifest{
        .id = doc.at("id").get<std::string>(),
        .version = doc.at("version").get<std::string>(),
        .file = doc.at("file").get<std::string>(),
        .url = doc.at("url").get<std::string>(),
        .sha256 = doc.at("sha256").get<std::string>(),
        .size = doc.at("size").get<std::uint64_t>(),
    };
  } catch (const nlohmann::json::exception& e) {
    throw Error(std::string("the model manifest is incomplete: ") + e.what());
  }
}

const Manifest& manifest() {
  // Parsed on the first call only, even when several threads make it at once.
  static const Manifest compiled_in = parse_manifest(kManifestJson);
  return compiled_in;
}

QString model_dir() { return paths::data_dir() + "/models"; }

QString model_path(const QString& dir, const Manifest& m) {
  return dir + "/" + QString::fromStdString(m.file);
}

QString partial_path(const QString& dir, const Manifest& m) { return model_path(dir, m) + ".part"; }

QString verified_marker(const QString& dir, const Manifest& m) {
  return model_path(dir, m) + ".verified";
}

}  // namespace vantu::llm

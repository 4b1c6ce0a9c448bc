/*
 * Derives the model's state from the files on disk and turns it into JSON. model_status looks at
 * the files afresh on each call and keeps nothing, and ready_model_status builds on it to turn any
 * state but ready into an Error.
 */
#include "core/llm/model_status.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "core/base/errors.h"
#include "core/base/text.h"

namespace vantu::llm {
namespace {

// The marker's text, or an empty text when it is absent, unreadable or not UTF-8.
QString read_marker(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringDecoder decoder(QStringDecoder::Utf8);
  // The bytes are decoded by the conversion to QString, so hasError() has to be asked after this
  // line.
  QString text = decoder(file.readAll());
  return decoder.hasError() ? QString() : text;
}

}  // namespace

std::string_view state_name(ModelState state) {
  switch (state) {
    case ModelState::Missing:
      return "missing";
    case ModelState::Partial:
      return "partial";
    case ModelState::Ready:
      return "ready";
  }
  return "missing";
}

json::Json to_json(const ModelStatus& status) {
  json::Json out;
  out["state"] = state_name(status.state);
  out["id"] = status.id;
  out["version"] = status.version;
  out["size"] = status.size;
  out["error"] = status.error ? json::Json(*status.error) : json::Json(nullptr);
  return out;
}

ModelStatus model_status(const Manifest& m) {
  const QString dir = model_dir();
  // The marker is read only when the model file exists. Trimming lets it end in a line feed, but
  // the comparison is exact, so a digest in upper case does not match. Verified also wins over a
  // leftover partial file.
  const bool verified =
      QFileInfo::exists(model_path(dir, m)) &&
      text::trimmed(read_marker(verified_marker(dir, m))).toStdString() == m.sha256;
  const bool partial = QFileInfo::exists(partial_path(dir, m));
  return ModelStatus{
      .state = verified  ? ModelState::Ready
               : partial ? ModelState::Partial
                         : ModelState::Missing,
      .id = m.id,
      .version = m.version,
      .size = m.size,
      .error = std::nullopt,
  };
}

ModelStatus ready_model_status(const Manifest& m) {
  ModelStatus status = model_status(m);
  if (!status.ready()) throw Error("The on-device model is not installed yet.");
  return status;
}

}  // namespace vantu::llm

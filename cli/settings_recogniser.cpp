/*
 * Recognises images in the languages stored in the settings, falling back to defaults drawn from
 * the installed ones when the database cannot be read.
 */
#include "cli/settings_recogniser.h"

#include "core/base/errors.h"
#include "core/ocr/languages.h"
#include "core/store/database.h"
#include "core/store/settings.h"

namespace vantu::cli {
namespace {

QStringList stored_languages() {
  try {
    store::Database db(store::Database::default_path());
    return store::recognition_languages(db);
  } catch (const Error&) {
    // No data directory: recognition never fails for a setting.
    return ocr::default_languages(ocr::installed_languages());
  }
}

}  // namespace

std::vector<ocr::OcrLineOut> SettingsRecogniser::recognise(const QString& image_path) {
  // Built on the first call and then reused, so a language setting changed later does not reach
  // this object.
  if (!m_tool) m_tool.emplace(stored_languages());
  return m_tool->recognise(image_path);
}

}  // namespace vantu::cli

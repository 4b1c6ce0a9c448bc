/*
 * Packs are found by file name alone: their content isn't opened here, and a code is the file name
 * without its suffix. The installed list is passed into the choosing functions instead of being
 * read there, so one directory read can serve several calls. A choice narrows in steps: the chosen
 * codes that are installed, then the system's language, then English, which is returned even when
 * its pack is absent.
 */
#include "core/ocr/languages.h"

#include <QDir>
#include <QLocale>

namespace vantu::ocr {
namespace {

constexpr char kEnglish[] = "eng";
constexpr char kDebianDataDir[] = "/usr/share/tesseract-ocr/5/tessdata";

// The three-letter code of a pack's language: the part before an underscore ("chi" of chi_sim).
QString language_part(const QString& code) { return code.section(u'_', 0, 0); }

}  // namespace

QString language_data_dir() {
  const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
  return prefix.isEmpty() ? QString::fromLatin1(kDebianDataDir) : prefix;
}

bool is_language_code(const QString& code) {
  if (code.isEmpty()) return false;
  for (const QChar c : code) {
    const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    if (!allowed) return false;
  }
  return true;
}

QStringList installed_languages() {
  QStringList codes;
  const QDir dir(language_data_dir());
  for (const QString& file : dir.entryList({"*.traineddata"}, QDir::Files | QDir::Readable)) {
    // sizeof counts the closing null, hence the minus one: 12 characters go, and "deu.traineddata"
    // leaves "deu".
    const QString code = file.chopped(int(sizeof(".traineddata") - 1));
    if (code == "osd" || code == "equ" || !is_language_code(code)) continue;
    codes << code;
  }
  codes.sort();
  return codes;
}

QStringList default_languages(const QStringList& installed) {
  const QLocale::Language language = QLocale::system().language();
  // The terminological code is asked for because packs use it: German is "deu", not "ger".
  const QString code = QLocale::languageToCode(language, QLocale::ISO639Part2T);
  if (!code.isEmpty() && installed.contains(code)) return {code};
  return {QString::fromLatin1(kEnglish)};
}

QStringList usable_languages(const QStringList& chosen, const QStringList& installed) {
  QStringList usable;
  for (const QString& code : chosen) {
    // The second test drops repeats, so deu, spa, deu with spa not installed gives just deu.
    if (installed.contains(code) && !usable.contains(code)) usable << code;
  }
  return usable.isEmpty() ? default_languages(installed) : usable;
}

QString language_name(const QString& code) {
  // With any code form accepted, "chi" from chi_sim resolves to Chinese although its
  // terminological code is "zho".
  const QLocale::Language language =
      QLocale::codeToLanguage(language_part(code), QLocale::AnyLanguageCode);
  if (language == QLocale::AnyLanguage || language == QLocale::C) return code;
  return QLocale::languageToString(language);
}

}  // namespace vantu::ocr

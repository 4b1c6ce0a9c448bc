// The languages text recognition reads: the engine's language packs installed on this system, and
// the choice the "Recognition languages" setting holds. A pack is a file CODE.traineddata in the
// engine's data directory; Debian installs one per package (tesseract-ocr-deu for German).
#pragma once

#include <QString>
#include <QStringList>

namespace vantu::ocr {

// The data directory the recognition tool reads: $TESSDATA_PREFIX when set, else Debian's
// /usr/share/tesseract-ocr/5/tessdata.
QString language_data_dir();

// The codes of the packs in the data directory ("deu", "eng", "chi_sim"), sorted; the script
// and orientation data ("osd") and the equation data ("equ") are no languages. Empty when the
// directory is missing. Reads the directory on every call; thread-safe.
QStringList installed_languages();

// Whether a text can be a pack's code: small ASCII letters, digits and underscores.
bool is_language_code(const QString& code);

// The language of the system's locale (LANG and the like, as QLocale reads it) when its pack is
// among the installed, else English.
QStringList default_languages(const QStringList& installed);

// The chosen languages that are installed, in their order; the default when none is.
QStringList usable_languages(const QStringList& chosen, const QStringList& installed);

// A language's name in English ("German"), or the code when it names no language Qt knows.
QString language_name(const QString& code);

// The hint the settings give for adding a language pack.
inline constexpr char kAddLanguageHint[] =
    "Add a language with its Tesseract pack, for example: sudo apt install tesseract-ocr-deu";

}  // namespace vantu::ocr

// The clipboard as the copy flow needs it. The desktop shell implements it over the system
// clipboard; vantu-cli implements it by printing.
#pragma once

#include <QString>

namespace vantu::store {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Puts plain text on the clipboard. Throws Error with the clipboard's message when it refuses.
  virtual void writeText(const QString& text) = 0;

  // Puts HTML with a plain-text alternative on the clipboard. Throws as writeText.
  virtual void writeHtml(const QString& html, const QString& alternative) = 0;
};

}  // namespace vantu::store

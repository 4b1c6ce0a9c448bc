/*
 * Turns a path into a resource name under ":/ui", a file name into a content type, and a page's
 * look into a short script. The functions do not call each other, and the only thing kept between
 * calls is a constant table.
 */
#include "app/web/scheme_paths.h"

#include <QDir>
#include <utility>

namespace vantu::app {

std::optional<QString> resource_for_path(const QString& path) {
  if (!path.startsWith('/')) return std::nullopt;
  const QString cleaned = QDir::cleanPath(path);
  // Cleaning has resolved the inner "..", so "/assets/../index.html" is "/index.html" by now. What
  // still starts with "/.." climbs above the root and is refused, as is the bare root.
  if (cleaned == "/" || cleaned.startsWith("/..") || cleaned.contains("/../")) return std::nullopt;
  return ":/ui" + cleaned;
}

QByteArray appearance_script(const PageLook& look) {
  QByteArray script = "document.documentElement.dataset.theme = \"";
  // One of two literals is written, so the text of look.scheme itself does not enter the script.
  script += look.scheme == QLatin1String("dark") ? "dark" : "light";
  script += "\";\n";
  if (!look.translucent) script += "document.documentElement.dataset.translucent = \"no\";\n";
  return script;
}

QByteArray content_type_for(const QString& path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (const auto& [extension, type] : kTypes) {
    // The dot is part of the comparison, so ".js" matches neither "a.mjs" nor "a.json" and the
    // order of the table does not matter.
    if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) return type;
  }
  return "application/octet-stream";
}

}  // namespace vantu::app

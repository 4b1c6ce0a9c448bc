// Which file the vantu: scheme serves for a path, and as what type.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "app/web/web_host.h"

namespace vantu::app {

inline constexpr char kScheme[] = "vantu";
inline constexpr char kSchemeHost[] = "app";

// The resource behind a path of the scheme (":/ui/index.html" for "/index.html"), or nothing for a
// path that leaves the page folder. Pure.
std::optional<QString> resource_for_path(const QString& path);

// The script that marks a page's document with how it starts to look: data-theme "dark" for the
// scheme "dark" and "light" for anything else, and data-translucent "no" when its window cannot be
// translucent. Pure.
QByteArray appearance_script(const PageLook& look);

// The content type served for a file name, by its extension. Pure.
QByteArray content_type_for(const QString& path);

}  // namespace vantu::app

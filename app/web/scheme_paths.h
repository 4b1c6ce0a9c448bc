// Which file the vantu: scheme serves for a path, and as what type.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vantu::app {

inline constexpr char kScheme[] = "vantu";
inline constexpr char kSchemeHost[] = "app";

// The resource behind a path of the scheme (":/ui/index.html" for "/index.html"), or nothing for a
// path that leaves the page folder. Pure.
std::optional<QString> resource_for_path(const QString& path);

// The script that marks a page's document with the colour scheme it starts in:
// document.documentElement.dataset.theme set to "dark" for "dark" and to "light" for anything else.
// Pure.
QByteArray appearance_script(const QString& scheme);

// The content type served for a file name, by its extension. Pure.
QByteArray content_type_for(const QString& path);

}  // namespace vantu::app

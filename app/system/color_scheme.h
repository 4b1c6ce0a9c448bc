// The colour scheme every window draws in: the one the user chose in Settings ("light" or
// "dark"), or, for "system", the desktop's. The desktop's is the freedesktop appearance setting
// "color-scheme" where a portal gives it (1 prefers dark, 2 prefers light, 0 no preference), else
// the Qt palette: a dark window colour means a dark desktop.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace vantu::app {

enum class ColorScheme { Light, Dark };

// The name pages and CSS use: "light" or "dark". Pure.
const char* scheme_name(ColorScheme scheme);

// The scheme for an appearance choice ("system", "light", "dark"; anything else counts as
// "system"), the portal's color-scheme value (none without a portal) and whether the palette is
// dark. Pure.
ColorScheme color_scheme(const QString& choice, std::optional<std::uint32_t> portal_value,
                         bool palette_dark);

// The portal's value as its Read call or SettingChanged signal carries it: an unsigned number,
// possibly wrapped in one or more D-Bus variants; none for anything else. Pure.
std::optional<std::uint32_t> portal_color_scheme(const QVariant& value);

}  // namespace vantu::app

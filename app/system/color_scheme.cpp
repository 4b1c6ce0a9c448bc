/*
 * Settles on light or dark in order of precedence: an explicit choice, then the portal's number,
 * then the palette. portal_color_scheme() turns a D-Bus value into the optional number
 * color_scheme() takes.
 */
#include "app/system/color_scheme.h"

#include <QDBusVariant>
#include <QMetaType>

namespace vantu::app {
namespace {

constexpr std::uint32_t kPrefersDark = 1;
constexpr std::uint32_t kPrefersLight = 2;

}  // namespace

const char* scheme_name(ColorScheme scheme) {
  return scheme == ColorScheme::Dark ? "dark" : "light";
}

ColorScheme color_scheme(const QString& choice, std::optional<std::uint32_t> portal_value,
                         bool palette_dark) {
  if (choice == QLatin1String("light")) return ColorScheme::Light;
  if (choice == QLatin1String("dark")) return ColorScheme::Dark;
  // An empty optional equals no number, so a missing portal value falls through to the palette
  // just as 0 does.
  if (portal_value == kPrefersDark) return ColorScheme::Dark;
  if (portal_value == kPrefersLight) return ColorScheme::Light;
  return palette_dark ? ColorScheme::Dark : ColorScheme::Light;
}

std::optional<std::uint32_t> portal_color_scheme(const QVariant& value) {
  QVariant inner = value;
  // The older Read call wraps the value in a second variant.
  while (inner.metaType() == QMetaType::fromType<QDBusVariant>()) {
    inner = inner.value<QDBusVariant>().variant();
  }
  const QMetaType type = inner.metaType();
  // The type is checked first because toUInt() would also convert text such as "1".
  if (type != QMetaType::fromType<std::uint32_t>() && type != QMetaType::fromType<std::int32_t>()) {
    return std::nullopt;
  }
  bool ok = false;
  const std::uint32_t number = inner.toUInt(&ok);
  return ok ? std::optional<std::uint32_t>(number) : std::nullopt;
}

}  // namespace vantu::app

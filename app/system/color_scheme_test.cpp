/*
 * Checks the order of precedence and the unwrapping of portal values, with no portal or D-Bus
 * connection needed. One test walks a table of inputs, the other feeds in variants built by hand.
 */
#include "app/system/color_scheme.h"

#include <gtest/gtest.h>

#include <QDBusVariant>

namespace vantu::app {
namespace {

TEST(ColorScheme, AChoiceHoldsElseThePortalElseThePalette) {
  // In the first four rows the palette points away from the expected scheme, so an answer wrongly
  // taken from it fails.
  const struct {
    const char* choice;
    std::optional<std::uint32_t> portal;
    bool palette_dark;
    ColorScheme expected;
  } cases[] = {
      {"light", 1, true, ColorScheme::Light},
      {"dark", 2, false, ColorScheme::Dark},
      {"system", 1, false, ColorScheme::Dark},
      {"system", 2, true, ColorScheme::Light},
      // No preference, an unknown value or no portal at all: the palette decides.
      {"system", 0, true, ColorScheme::Dark},
      {"system", 7, false, ColorScheme::Light},
      {"system", std::nullopt, true, ColorScheme::Dark},
      {"system", std::nullopt, false, ColorScheme::Light},
      {"sepia", std::nullopt, true, ColorScheme::Dark},
  };
  for (const auto& c : cases) {
    // A failure prints 99 for a missing portal value, a number no row uses.
    EXPECT_EQ(color_scheme(c.choice, c.portal, c.palette_dark), c.expected)
        << c.choice << " " << c.portal.value_or(99) << " " << c.palette_dark;
  }
  EXPECT_STREQ(scheme_name(ColorScheme::Dark), "dark");
  EXPECT_STREQ(scheme_name(ColorScheme::Light), "light");
}

TEST(ColorScheme, ThePortalValueIsReadThroughItsVariants) {
  const QVariant plain = QVariant::fromValue(std::uint32_t{1});
  const QVariant once = QVariant::fromValue(QDBusVariant(QVariant::fromValue(std::uint32_t{2})));
  // The value wrapped here is already a D-Bus variant, so the loop must unwrap two layers to reach
  // 2.
  const QVariant twice = QVariant::fromValue(QDBusVariant(once));
  EXPECT_EQ(portal_color_scheme(plain), 1u);
  EXPECT_EQ(portal_color_scheme(once), 2u);
  EXPECT_EQ(portal_color_scheme(twice), 2u);
  EXPECT_EQ(portal_color_scheme(QVariant::fromValue(std::int32_t{1})), 1u);
  // Text is refused even though it would convert to 1.
  EXPECT_EQ(portal_color_scheme(QVariant(QStringLiteral("1"))), std::nullopt);
  EXPECT_EQ(portal_color_scheme(QVariant()), std::nullopt);
}

}  // namespace
}  // namespace vantu::app

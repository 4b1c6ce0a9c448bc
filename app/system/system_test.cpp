/*
 * Pins the exact text of app_info() and which addresses is_openable_url lets through.
 */
#include <gtest/gtest.h>

#include "core/structure/qstring_printer.h"

#include "app/system/desktop.h"
#include "app/system/system_info.h"

namespace vantu::app {
namespace {

// Comparing the dumped text also checks the order of the keys.
TEST(SystemInfo, AnswersTheVersionFirstAndLinux) {
  EXPECT_EQ(json::dump(app_info()),
            std::string(R"({"version":")") + VANTU_VERSION + R"(","os":"linux"})");
}

TEST(Desktop, OnlyWebMailAndPhoneAddressesOpen) {
  for (const char* yes : {"http://example.org", "https://example.org/a?b", "mailto:a@b.c",
                          "tel:+4912345", "HTTPS://EXAMPLE.ORG"}) {
    EXPECT_TRUE(is_openable_url(yes)) << yes;
  }
  for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "vantu://app/index.html",
                         "ftp://example.org", "", "httpx://a"}) {
    EXPECT_FALSE(is_openable_url(no)) << no;
  }
}

}  // namespace
}  // namespace vantu::app

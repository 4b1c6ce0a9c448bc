/*
 * Checks the scheme's path mapping, content types and appearance script by exact results, with no
 * web engine running.
 */
#include "app/web/scheme_paths.h"

#include <gtest/gtest.h>

#include "core/structure/qstring_printer.h"

namespace vantu::app {
namespace {

TEST(SchemePaths, ServesOnlyThePageFolder) {
  // The third path contains ".." but stays inside the folder, while the fourth climbs out of it.
  // "/" names no file, and the last path lacks the leading slash.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"/index.html", ":/ui/index.html"},
      {"/assets/index.js", ":/ui/assets/index.js"},
      {"/assets/../index.html", ":/ui/index.html"},
      {"/../app/icon/32.png", std::nullopt},
      {"/", std::nullopt},
      {"index.html", std::nullopt},
  };
  for (const auto& [path, resource] : cases) EXPECT_EQ(resource_for_path(path), resource) << path;
}

TEST(SchemePaths, ContentTypesFollowTheExtension) {
  EXPECT_EQ(content_type_for(":/ui/index.html"), "text/html; charset=utf-8");
  // An extension in upper case finds the same type.
  EXPECT_EQ(content_type_for(":/ui/assets/index.JS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for(":/ui/assets/index.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for(":/ui/font.woff2"), "font/woff2");
  // A name without a listed extension falls back to the general binary type.
  EXPECT_EQ(content_type_for(":/ui/blob"), "application/octet-stream");
}

TEST(SchemePaths, TheAppearanceScriptMarksTheDocument) {
  EXPECT_EQ(appearance_script({"dark", true}),
            "document.documentElement.dataset.theme = \"dark\";\n");
  // Only two schemes exist: anything else, an unsafe text included, is light.
  EXPECT_EQ(appearance_script({"\";alert(1);\"", true}),
            "document.documentElement.dataset.theme = \"light\";\n");
  // A window that cannot be translucent adds a second statement; the translucent cases above have
  // only the first.
  EXPECT_EQ(appearance_script({"light", false}),
            "document.documentElement.dataset.theme = \"light\";\n"
            "document.documentElement.dataset.translucent = \"no\";\n");
}

}  // namespace
}  // namespace vantu::app

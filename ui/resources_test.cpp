// Checks that linking vantu_ui_resources embeds the built pages where the app serves them from.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

namespace {

QString read_resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

TEST(UiResources, EmbedsTheBuiltPageWithItsAssets) {
  const QString page = read_resource(":/ui/index.html");
  ASSERT_FALSE(page.isEmpty());
  EXPECT_TRUE(page.contains(R"(src="./assets/index.js")"));
  EXPECT_TRUE(page.contains(R"(href="./assets/index.css")"));
  // QWebChannel must exist before the bundle runs.
  EXPECT_LT(page.indexOf(R"(src="qwebchannel.js")"), page.indexOf("assets/index.js"));
  EXPECT_TRUE(page.contains("http-equiv=\"Content-Security-Policy\""));
  EXPECT_TRUE(page.contains("default-src 'self'"));
  for (const char* asset : {":/ui/assets/index.js", ":/ui/assets/index.css"}) {
    EXPECT_FALSE(read_resource(asset).isEmpty()) << asset;
  }
}

}  // namespace

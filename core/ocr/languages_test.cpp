// The installed language packs as the data directory shows them, and the languages chosen from
// them.
#include "core/ocr/languages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace vantu::ocr {
namespace {

TEST(Languages, ListsThePacksOfTheDataDirectory) {
  QTemporaryDir dir;
  for (const char* file : {"fra.traineddata", "eng.traineddata", "osd.traineddata",
                           "chi_sim.traineddata", "notes.txt", "Bad.traineddata"}) {
    QFile pack(dir.filePath(file));
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
  }
  qputenv("TESSDATA_PREFIX", dir.path().toUtf8());
  EXPECT_EQ(installed_languages(), QStringList({"chi_sim", "eng", "fra"}));
  qputenv("TESSDATA_PREFIX", dir.filePath("missing").toUtf8());
  EXPECT_EQ(installed_languages(), QStringList());
  qunsetenv("TESSDATA_PREFIX");
}

TEST(Languages, ChoosesInstalledOnesOrTheDefault) {
  const QStringList installed = {"deu", "eng", "fra"};
  struct Case {
    QStringList chosen;
    QStringList usable;
  };
  const Case cases[] = {
      {{"fra", "deu"}, {"fra", "deu"}},
      {{"deu", "spa", "deu"}, {"deu"}},
      {{"spa"}, default_languages(installed)},
      {{}, default_languages(installed)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(usable_languages(c.chosen, installed), c.usable) << c.chosen.join(',').toStdString();
  }
  // The test runs in whatever locale; without its pack English is read.
  EXPECT_EQ(default_languages({}), QStringList({"eng"}));
  EXPECT_EQ(language_name("deu"), "German");
  EXPECT_EQ(language_name("chi_sim"), "Chinese");
  EXPECT_EQ(language_name("zzz"), "zzz");
}

}  // namespace
}  // namespace vantu::ocr

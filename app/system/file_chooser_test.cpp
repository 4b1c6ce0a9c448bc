#include "app/system/file_chooser.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

namespace vantu::app {
namespace {

TEST(FileChooser, TheAcceptedExtensionsBecomeOneFilter) {
  const std::vector<FileFilter> filters =
      filters_for("Documents", {".pdf", "docx", "application/pdf", "", "*", ".md"});
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].name, "Documents");
  EXPECT_EQ(filters[0].patterns, (QStringList{"*.pdf", "*.docx", "*.md"}));
  // Types without an extension accept anything: no filter at all.
  EXPECT_TRUE(filters_for("Documents", {"text/plain", "*"}).empty());
  EXPECT_TRUE(filters_for("Documents", {}).empty());
}

TEST(FileChooser, QtsOwnDialogKeepsClearOfTheScreensEdges) {
  const QRect screen(0, 0, 1440, 900);
  const struct {
    QRect parent;
    QSize size;
    QRect expected;
  } cases[] = {
      // Over a window in the middle: centred on it.
      {{400, 200, 600, 400}, {400, 300}, {500, 250, 400, 300}},
      // Over the documents window at the top right: moved in, 24 from the right and the top.
      {{976, 48, 440, 580}, {760, 500}, {656, 88, 760, 500}},
      {{1100, 0, 340, 100}, {760, 500}, {656, 24, 760, 500}},
      // Larger than the screen allows: shrunk to fit inside the margin.
      {{0, 0, 1440, 900}, {2000, 1000}, {24, 24, 1392, 852}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialog_geometry(c.parent, screen, c.size), c.expected)
        << c.parent.x() << "," << c.parent.y();
  }
  // A second screen keeps its own margins.
  EXPECT_EQ(dialog_geometry({2800, 10, 80, 80}, {1440, 0, 1440, 900}, {760, 500}),
            QRect(2096, 24, 760, 500));
}

}  // namespace
}  // namespace vantu::app

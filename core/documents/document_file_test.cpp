/*
 * Checks read_document_bytes against real files in a temporary folder: the bytes it returns are
 * independent of the file, and each kind of refusal has its exact message.
 */
#include "core/documents/document_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/base/errors.h"
#include "core/documents/document_error.h"
#include "tests/support/test_files.h"

namespace vantu::documents {
namespace {

// A reader still parses the bytes when another program truncates the file: they are the
// reading's own, so nothing of the file's later state reaches them.
TEST(DocumentFile, TheBytesOutliveTheFileChangingUnderneath) {
  QTemporaryDir dir;
  // The header holds no x, so the count further down must come to exactly 8 << 20.
  const QByteArray content = "%PDF-1.4\n" + QByteArray(8 << 20, 'x');
  const QString path = testing::write_test_file(dir.filePath("report.pdf"), content);
  const QByteArray bytes = read_document_bytes(path);
  QFile file(path);
  ASSERT_TRUE(file.resize(0));
  qint64 xs = 0;
  for (const char c : bytes) xs += c == 'x';
  EXPECT_EQ(xs, 8 << 20);
  EXPECT_EQ(bytes, content);
  // A second read shows that the truncation took effect, and that an empty file gives empty bytes
  // and no error.
  EXPECT_TRUE(read_document_bytes(path).isEmpty());
}

TEST(DocumentFile, RefusesWhatIsNotAReadableFileOfTheAllowedSize) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.txt");
  // Opening a pipe that has no writer would block, so this case only finishes because the file
  // type is checked before the open.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString large = testing::write_test_file(dir.filePath("large.txt"), "x");
  ASSERT_TRUE(QFile(large).resize(kMaxDocumentBytes + 1));  // sparse: nothing is written
  const struct {
    QString path;
    std::string message;
  } cases[] = {
      {dir.path(), "The file couldn't be read: it is a folder"},
      {fifo, "The file couldn't be read: it is not a regular file"},
      {dir.filePath("none.txt"), "The file couldn't be read: No such file or directory"},
      {large, "This file is 200 MB. Documents up to 200 MB can be read."},
  };
  // ADD_FAILURE doesn't end the test, so the remaining cases still run. DocumentError derives from
  // Error, so one handler sees both.
  for (const auto& c : cases) {
    try {
      read_document_bytes(c.path);
      ADD_FAILURE() << c.path.toStdString() << " was read";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace vantu::documents

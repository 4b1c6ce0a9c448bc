/*
 * Checks that writing replaces a file's content and that refusals carry the system's text.
 */
#include "core/base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/base/errors.h"

namespace vantu::files {
namespace {

TEST(Files, WriteFileTruncatesAndAppliesThePermissionBits) {
  QTemporaryDir dir;
  const QString path = dir.filePath("prompt.txt");
  write_file(path, "a longer first text", 0600);
  // Without truncation the tail of the longer first text would remain.
  write_file(path, "short", 0600);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "short");
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  // The mask 0777 drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(Files, RefusalsCarryTheSystemText) {
  QTemporaryDir dir;
  try {
    write_file(dir.filePath("missing/prompt.txt"), "x", 0600);
    // Reached if nothing was thrown, which would otherwise pass unnoticed.
    FAIL() << "written";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "No such file or directory");
  }
}

}  // namespace
}  // namespace vantu::files

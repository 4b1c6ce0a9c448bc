/*
 * These tests run ocr_image through a ToolRecogniser whose tool is mostly a small shell script, so
 * each test decides what the tool prints and how it exits. A script can leave a log beside itself,
 * which the test reads afterwards to learn what the tool saw while the page file existed. Each
 * test has its own cache sandbox, and most end by checking that its documents directory holds no
 * file.
 */
#include "core/ocr/ocr_image.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <thread>

#include "core/base/errors.h"
#include "tests/support/stand_in_tool.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::ocr {
namespace {

using testing::StandInTool;

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

// Gives the error's message, or a marker text when nothing was thrown, so a call that wrongly
// succeeds shows up as a plain mismatch.
std::string failure_of(const QByteArray& body, const QString& tool) {
  try {
    ToolRecogniser recogniser(tool, {});
    ocr_image(body, recogniser);
  } catch (const Error& e) {
    return e.message();
  }
  return "(no failure)";
}

// Hidden files count as well, so a leftover whose name starts with a dot would be noticed.
QStringList page_files(const vantu::testing::XdgSandbox& sandbox) {
  return QDir(sandbox.cache_dir() + "/documents").entryList(QDir::Files | QDir::Hidden);
}

// A log that was never written reads as an empty list; the size checks in the tests then report
// that the tool didn't run.
QStringList lines_of(const QString& file) {
  QFile log(file);
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(OcrImage, RefusesBodiesWithoutThePngSignature) {
  const vantu::testing::XdgSandbox sandbox;
  const StandInTool tool("printf '{\"lines\":[]}'");
  const QByteArray bodies[] = {
      QByteArray(),
      kSignature.left(7),
      kSignature,
      QByteArray("GIF89a\x01\x00\x01\x00\x00\x00", 12),
      "\x88" + kSignature.mid(1) + "data",
  };
  for (const auto& body : bodies) {
    EXPECT_EQ(failure_of(body, tool.path()), "The page image is not a PNG") << body.toHex().data();
  }
  EXPECT_TRUE(page_files(sandbox).isEmpty());
}

TEST(OcrImage, DamagedPngReachesTheRealToolAndLeavesNoFile) {
  const vantu::testing::XdgSandbox sandbox;
  // The signature is right and data follows, so the body passes the check here and fails only when
  // the tool tries to decode it.
  EXPECT_EQ(failure_of(kSignature + "not really an image", VANTU_BIN_DIR "/vantu-ocr"),
            "Text recognition failed: cannot read image");
  EXPECT_TRUE(page_files(sandbox).isEmpty());
}

TEST(OcrImage, WritesANamedPageFileForTheToolAndDeletesIt) {
  const vantu::testing::XdgSandbox sandbox;
  const QByteArray body = kSignature + QByteArray(1000, 'x');
  // The tool notes the path it was given and the size of the file it found there.
  const StandInTool tool(
      "echo \"$1\" >> \"$(dirname \"$0\")/log\"; wc -c < \"$1\" >> "
      "\"$(dirname \"$0\")/log\"; printf '{\"lines\":[{\"text\":\"page\","
      "\"box\":{\"x\":0,\"y\":0,\"w\":1,\"h\":1}}]}'");
  ToolRecogniser recogniser(tool.path(), {});
  const std::vector<OcrLineOut> lines = ocr_image(body, recogniser);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "page");

  const QStringList log = lines_of(tool.file("log"));
  ASSERT_EQ(log.size(), 2);
  // The file name must carry this process's id and six word characters; the directory is escaped
  // because its path may hold characters special to a regular expression.
  const QRegularExpression name(
      "^" + QRegularExpression::escape(sandbox.cache_dir()) +
      QString("/documents/page-%1-\\w{6}\\.png$").arg(QCoreApplication::applicationPid()));
  EXPECT_TRUE(name.match(log[0]).hasMatch()) << log[0].toStdString();
  EXPECT_EQ(log[1].trimmed().toLongLong(), body.size());
  // The log proves the file existed during the call; now the same path must be gone.
  EXPECT_FALSE(QFile::exists(log[0]));
  EXPECT_TRUE(page_files(sandbox).isEmpty());
}

TEST(OcrImage, DeletesThePageFileWhenRecognitionFails) {
  const vantu::testing::XdgSandbox sandbox;
  // The script writes its message only if the page file exists, so the expected text also proves
  // the file was in place before the failure.
  const StandInTool tool("test -f \"$1\" && echo 'engine gave up' >&2; exit 1");
  EXPECT_EQ(failure_of(kSignature + "x", tool.path()), "Text recognition failed: engine gave up");
  // A tool that can't start fails after the page file was written, so this path has to clean up
  // too.
  EXPECT_EQ(failure_of(kSignature + "x", tool.file("absent")),
            "OCR helper failed to start: No such file or directory");
  EXPECT_TRUE(page_files(sandbox).isEmpty());
}

TEST(OcrImage, CallsInFlightTogetherUseDistinctFiles) {
  const vantu::testing::XdgSandbox sandbox;
  // Each tool notes that it runs, with its page file in place, and waits until the other one runs
  // too, so the test proves the calls overlapped.
  const StandInTool tool(
      "d=$(dirname \"$0\"); test -f \"$1\" && touch \"$d/running-$(basename \"$1\")\";"
      " for i in $(seq 200); do"
      " [ $(ls \"$d\" | grep -c '^running-') -ge 2 ] && break; sleep 0.05; done;"
      " echo \"$1 $(ls \"$d\" | grep -c '^running-')\" >> \"$d/log\";"
      " printf '{\"lines\":[]}'");
  ToolRecogniser recogniser(tool.path(), {});
  std::string errors[2];
  std::thread calls[2];
  for (int i = 0; i < 2; ++i) {
    // Each thread writes its own slot, read only after the joins. The error is caught inside the
    // thread because an exception leaving it would end the whole test program.
    calls[i] = std::thread([&, i] {
      try {
        ocr_image(kSignature + QByteArray::number(i), recogniser);
      } catch (const Error& e) {
        errors[i] = e.message();
      }
    });
  }
  for (auto& call : calls) call.join();
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  const QStringList log = lines_of(tool.file("log"));
  ASSERT_EQ(log.size(), 2);
  EXPECT_NE(log[0].section(' ', 0, 0), log[1].section(' ', 0, 0));
  // The marks are named after the page files, so a count of 2 needs two distinct names as well as
  // two tools running.
  EXPECT_EQ(log[0].section(' ', 1), "2");
  EXPECT_EQ(log[1].section(' ', 1), "2");
  EXPECT_TRUE(page_files(sandbox).isEmpty());
}

TEST(OcrImage, PassesTheCacheDirectoryErrorOnUnprefixed) {
  const vantu::testing::XdgSandbox sandbox;
  QDir().mkpath(sandbox.root());
  QFile blocker(sandbox.root() + "/file");
  // A regular file stands where the cache directory should be, so nothing can be created below it.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  qputenv("XDG_CACHE_HOME", blocker.fileName().toLocal8Bit());
  const StandInTool tool("printf '{\"lines\":[]}'");
  EXPECT_EQ(failure_of(kSignature + "x", tool.path()), "Not a directory");
}

}  // namespace
}  // namespace vantu::ocr

#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "core/base/json.h"
#include "tests/support/fake_model.h"
#include "tests/support/standin_runner.h"
#include "tests/support/test_files.h"
#include "tests/support/vantu_cli.h"
#include "tests/support/xdg_sandbox.h"
#include "tests/support/zip_archive.h"

namespace vantu::cli {
namespace {

using testing::vantu_cli;

QString fixture(const QString& name) {
  return QString(VANTU_SOURCE_DIR "/tests/fixtures/documents/") + name;
}

class DocumentCommand : public ::testing::Test {
 protected:
  // GoogleTest calls this after the members are constructed, so the sandbox already exists when
  // the fake model is installed.
  void SetUp() override { testing::install_fake_model(); }

  // Returns the path of the written file, so a call can stand directly in an argument list. The
  // file lives as long as m_dir, that is, until the test ends.
  QString write(const QString& name, const QByteArray& bytes) {
    return testing::write_test_file(m_dir.filePath(name), bytes);
  }

  // Declared first, so it is built before the runner and the directory and destroyed after them.
  testing::XdgSandbox m_sandbox;
  testing::StandinRunner m_runner;
  QTemporaryDir m_dir;
};

TEST_F(DocumentCommand, PagesPrintsWhatTheReaderGives) {
  const auto result = vantu_cli({"document", fixture("text.pdf"), "--pages"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  const auto document = json::parse(result.out.toStdString());
  EXPECT_EQ(document["kind"], "pdf");
  EXPECT_EQ(document["name"], "text.pdf");
  const auto& segment = document["pages"][0]["segments"][0];
  EXPECT_EQ(segment["kind"], "lines");
  EXPECT_EQ(segment["source"], "text");
  EXPECT_EQ(segment["lines"][0]["text"], "Quarterly report");
  EXPECT_TRUE(segment["lines"][0]["box"]["x"].is_number());
  // The exact match also shows that no page was recognised, since that would add " (1 recognised)"
  // to the line.
  EXPECT_EQ(result.err, "reading page 1 of 1\n");
}

TEST_F(DocumentCommand, SavesADocumentCaptureAndPrintsItsRendering) {
  const auto result = vantu_cli({"document", fixture("pandoc.docx"), "--format", "markdown"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_TRUE(result.out.startsWith("# Quarterly report\n")) << result.out.toStdString();
  EXPECT_TRUE(result.out.contains("| North | 120 | 4% |"));
  // No progress line comes first: the file supplies its own structure, so the structuring total is
  // 0 and ProgressView::show returns early. The id is 1 because this is the first capture in the
  // test's store.
  EXPECT_EQ(result.err, "saved document 1\n");
  const auto list = json::parse(vantu_cli({"captures", "list", "--json"}).out.toStdString());
  EXPECT_EQ(list[0]["kind"], "document");
  EXPECT_EQ(list[0]["sourceName"], "pandoc.docx");
}

TEST_F(DocumentCommand, LinesAreStructuredThroughTheModel) {
  const auto result = vantu_cli({"document", fixture("utf8.txt"), "--json", "--no-save"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  const auto part = json::parse(result.out.toStdString());
  EXPECT_EQ(part["meta"]["source"]["format"], "txt");
  EXPECT_FALSE(part["blocks"].empty());
  // The chunk is reported before the request, once for each model stage, and again when done. With
  // --no-save, no "saved document" line follows.
  EXPECT_EQ(result.err,
            "structuring chunk 0 of 1\nstructuring chunk 0 of 1: loading the model\n"
            "structuring chunk 0 of 1: laying out\nstructuring chunk 1 of 1\n");
}

TEST_F(DocumentCommand, FailuresPrintTheMessageAndExitOne) {
  struct Case {
    QStringList args;
    QString err;
  };
  // The wide.md case is only 1,006 bytes long (4 + 1,001 + 1), so it is refused for what it holds
  // and not for its size on disk.
  const Case cases[] = {
      {{"document", write("empty.txt", "")}, "This file is empty.\n"},
      {{"document", fixture("password.pdf"), "--pages"},
       "This PDF is password protected. Open it, save a copy without the password, and drop "
       "that.\n"},
      {{"document", write("README", "hello")},
       "Vantu reads PDF, Word, PowerPoint, Markdown, Plain text, Rich text files. This one isn't "
       "one of those.\n"},
      {{"document", write("wide.md", "| a " + QByteArray(1001, '|') + "\n"), "--pages"},
       "This document holds more than can be read at once. Split it into smaller files and drop "
       "them one at a time.\n"},
      {{"document", write("lines.txt", QByteArray("x\n").repeated(500001)), "--pages"},
       "This document holds more than can be read at once. Split it into smaller files and drop "
       "them one at a time.\n"},
  };
  for (const auto& c : cases) {
    const auto result = vantu_cli(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(result.out.isEmpty());
  }
  // Conflicting options are a UsageError, hence status 2 and a usage text, where the failures
  // above give 1. parse_options throws it before the file is read.
  const auto both = vantu_cli({"document", fixture("utf8.txt"), "--pages", "--json"});
  EXPECT_EQ(both.status, 2);
  EXPECT_TRUE(both.err.startsWith(
      "vantu-cli document: --pages prints the file unstructured and takes no --json\n"
      "usage: vantu-cli document FILE [--format"))
      << both.err.toStdString();
  EXPECT_TRUE(both.err.endsWith("\n       vantu-cli document FILE --pages\n"))
      << both.err.toStdString();
}

TEST_F(DocumentCommand, InterruptStopsCleanlyAndSavesNothing) {
  // The one scripted reply hangs, so the command cannot finish by itself before the signal
  // arrives.
  m_runner.set_script(json::Json::array({{{"hang", true}}}));
  QProcess cli;
  cli.start(VANTU_BIN_DIR "/vantu-cli", {"document", fixture("utf8.txt")});
  ASSERT_TRUE(cli.waitForStarted());
  // Structuring has begun (the runner hangs in it): now press Ctrl+C.
  cli.setReadChannel(QProcess::StandardError);
  QByteArray err;
  // waitForReadyRead gives false after ten silent seconds or when the process ends, so the loop
  // cannot spin forever; the assertion after it tells the two outcomes apart.
  while (!err.contains("structuring chunk 0 of 1") && cli.waitForReadyRead(10000)) {
    err += cli.readAll();
  }
  ASSERT_TRUE(err.contains("structuring chunk 0 of 1"));
  // The progress line is printed before the model is asked, so this pause lets the request get
  // under way.
  QThread::msleep(300);
  ::kill(pid_t(cli.processId()), SIGINT);
  ASSERT_TRUE(cli.waitForFinished(20000));
  EXPECT_EQ(cli.exitCode(), 130);
  err += cli.readAll();
  EXPECT_TRUE(err.endsWith("Stopped. Nothing was copied.\n")) << err.toStdString();
  const auto list = json::parse(vantu_cli({"captures", "list", "--json"}).out.toStdString());
  EXPECT_TRUE(list.empty());
}

// Whether the process has its own handler for SIGTERM (its status lists the caught signals).
bool catches_sigterm(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("SigCgt:")) continue;
    // The value after the seven characters of "SigCgt:" is a hexadecimal mask in which signal n
    // has bit n - 1. SIGTERM is 15, so a mask of 4002 shifted right by 14 gives 1: caught.
    return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
  }
  return false;
}

// A Word file of a million blank paragraphs takes the better part of a second to read and holds
// no text: a reading that went on past the signal would end in "No text was found".
TEST_F(DocumentCommand, ATerminationStopsAReadingWhileItRuns) {
  const QString body = QString("<w:p><w:r><w:t> </w:t></w:r></w:p>").repeated(1'200'000);
  const QString file = write(
      "blank.docx",
      testing::make_zip(
          {{"word/document.xml",
            ("<w:document xmlns:w=\"w\"><w:body>" + body + "</w:body></w:document>").toUtf8()}}));
  QProcess cli;
  cli.start(VANTU_BIN_DIR "/vantu-cli", {"document", file, "--pages"});
  ASSERT_TRUE(cli.waitForStarted());
  // Before the handler is installed, SIGTERM would kill the process outright, and exitStatus would
  // be CrashExit instead of a normal exit with 130. The state check ends the wait if the program
  // exits early.
  while (!catches_sigterm(cli.processId()) && cli.state() == QProcess::Running) {
    QThread::msleep(5);
  }
  QThread::msleep(100);  // into the reading
  ::kill(pid_t(cli.processId()), SIGTERM);
  ASSERT_TRUE(cli.waitForFinished(20000));
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(cli.exitCode(), 130);
  EXPECT_EQ(cli.readAllStandardError(), "Stopped. Nothing was copied.\n");
  EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
}

// poppler comes from a module beside the program, loaded with the first PDF: a program without it
// still reads every other kind, and a PDF then fails with a message instead of a crash.
TEST_F(DocumentCommand, WithoutThePdfModuleOtherKindsReadAndAPdfFailsWithAMessage) {
  // Only the executable is copied, so the PDF module is not beside it in the temporary directory.
  const QString cli = m_dir.filePath("vantu-cli");
  ASSERT_TRUE(QFile::copy(VANTU_BIN_DIR "/vantu-cli", cli));
  const auto run = [&](const QString& file, const QStringList& options) {
    QProcess process;
    process.start(cli, QStringList{"document", file} + options);
    EXPECT_TRUE(process.waitForFinished(30000));
    return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
  };
  const auto [md_status, md_err] = run(fixture("gfm.md"), {"--pages"});
  EXPECT_EQ(md_status, 0) << md_err.toStdString();
  const auto [pdf_status, pdf_err] = run(fixture("text.pdf"), {"--pages"});
  EXPECT_EQ(pdf_status, 1);
  EXPECT_TRUE(pdf_err.startsWith("The PDF reader could not be loaded: ")) << pdf_err.toStdString();
}

}  // namespace
}  // namespace vantu::cli

/*
 * Checks scratch files against a real file system: their names, contents and modes, their removal
 * at scope end, the sweep of files left by ended processes, and the refusals. Each test makes an
 * XdgSandbox first and takes its expected paths from it. Modes and error messages are compared
 * with exact values, so the tests depend on POSIX permissions and on English system messages.
 */
#include "core/base/scratch_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

#include "core/base/errors.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu {
namespace {

// Gives the permission bits without the file type; 0 when stat fails, which no expected mode
// equals.
mode_t mode_of(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

QByteArray content_of(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ScratchFile, IsTheUsersAloneAndGoesWithItsScope) {
  testing::XdgSandbox sandbox;
  QString first_path;
  {
    const ScratchFile first(scratch_dir("llama"), "prompt-", ".txt", "captured text");
    // Directory, prefix, pid and suffix equal those of the first file, so only the six random
    // characters can keep the names apart.
    const ScratchFile second(scratch_dir("llama"), "prompt-", ".txt", "more");
    first_path = first.path();
    const QRegularExpression name(
        "\\A" + QRegularExpression::escape(sandbox.cache_dir() + "/llama/prompt-") +
        QString::number(QCoreApplication::applicationPid()) + "-[A-Za-z0-9]{6}\\.txt\\z");
    EXPECT_TRUE(name.match(first.path()).hasMatch()) << first.path().toStdString();
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(content_of(first.path()), "captured text");
    EXPECT_EQ(content_of(second.path()), "more");
    EXPECT_EQ(mode_of(first.path()), 0600u);
    // The cache home did not exist: it and every directory below it are made private.
    for (const QString& dir :
         {sandbox.root() + "/cache", sandbox.cache_dir(), sandbox.cache_dir() + "/llama"}) {
      EXPECT_EQ(mode_of(dir), 0700u) << dir.toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(first_path));
  EXPECT_EQ(QDir(sandbox.cache_dir() + "/llama").entryList(QDir::Files), QStringList());

  // A failure in the scope removes the file as well.
  try {
    // Unwinding destroys page before the handler runs, so the file is already gone when the path
    // is checked.
    const ScratchFile page(scratch_dir("documents"), "page-", ".png", "pixels");
    first_path = page.path();
    throw std::runtime_error("recognition failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(QFile::exists(first_path));
}

TEST(ScratchFile, TightensDirectoriesMadeBeforeAndReportsWhatTheSystemRefuses) {
  testing::XdgSandbox sandbox;
  ASSERT_TRUE(QDir().mkpath(sandbox.cache_dir() + "/captures"));
  // The modes are set with chmod because the umask would shape what mkpath gives.
  ASSERT_EQ(::chmod(QFile::encodeName(sandbox.cache_dir()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(sandbox.cache_dir() + "/captures").constData(), 0755), 0);
  { const ScratchFile crop(scratch_dir("captures"), "region-", ".png", "png"); }
  EXPECT_EQ(mode_of(sandbox.cache_dir()), 0700u);
  EXPECT_EQ(mode_of(sandbox.cache_dir() + "/captures"), 0700u);

  // A regular file takes the folder's name, so making the folder fails before any scratch file is
  // created.
  QFile blocker(sandbox.cache_dir() + "/llama");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  try {
    const ScratchFile prompt(scratch_dir("llama"), "prompt-", ".txt", "text");
    ADD_FAILURE() << "created " << prompt.path().toStdString();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "Not a directory");
  }
  try {
    // This directory skips scratch_dir, so nothing creates it and mkstemps itself fails.
    const ScratchFile prompt(sandbox.root() + "/absent", "prompt-", ".txt", "text");
    ADD_FAILURE() << "created " << prompt.path().toStdString();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "No such file or directory");
  }
}

// The id of a process that has ended and been reaped.
qint64 ended_pid() {
  // The child leaves with _exit so that it runs none of the test program's exit handlers. Without
  // the waitpid it would stay a zombie, whose id still answers kill, and the sweep would take it
  // for running.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(ScratchFile, FilesOfEndedProcessesAreRemovedAndNoOthers) {
  testing::XdgSandbox sandbox;
  const QString dir = scratch_dir("llama");
  const QString ended = QString::number(ended_pid());
  // The parent stands for a running process other than this one.
  const QString running = QString::number(::getppid());
  const QString own = QString::number(QCoreApplication::applicationPid());
  // The last two names carry an ended pid and still stay: one lacks the six characters, the other
  // has a second suffix.
  const struct {
    QString name;
    bool kept;
  } files[] = {
      {"prompt-" + ended + "-a1B2c3.txt", false},  {"schema-" + ended + "-zz99ZZ.json", false},
      {"prompt-" + running + "-a1B2c3.txt", true}, {"prompt-" + own + "-a1B2c3.txt", true},
      {"notes-" + ended + ".txt", true},           {"prompt-" + ended + "-a1B2c3.txt.bak", true},
  };
  // ScratchFile would put this process's pid in the name, so the files are made by hand.
  for (const auto& file : files) {
    QFile out(dir + '/' + file.name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.name.toStdString();
  }
  remove_abandoned_scratch_files(dir);
  for (const auto& file : files) {
    EXPECT_EQ(QFile::exists(dir + '/' + file.name), file.kept) << file.name.toStdString();
  }
}

// A link planted in place of one of the application's folders is refused, and whatever it
// points at keeps its mode and gets no file.
TEST(ScratchFile, RefusesALinkInPlaceOfItsFolders) {
  testing::XdgSandbox sandbox;
  const QString elsewhere = sandbox.root() + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  // 0755 differs from the 0700 that scratch_dir sets, so a mode change made through the link would
  // show.
  ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
  ASSERT_TRUE(QDir().mkpath(sandbox.cache_dir()));
  ASSERT_TRUE(QFile::link(elsewhere, sandbox.cache_dir() + "/llama"));
  try {
    scratch_dir("llama");
    ADD_FAILURE() << "the link was followed";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(),
              (sandbox.cache_dir() + "/llama is a symbolic link, not a folder of Vantu's own")
                  .toStdString());
  }
  EXPECT_EQ(mode_of(elsewhere), 0755u);
  EXPECT_TRUE(QDir(elsewhere).isEmpty());

  // The application's own folder as a link is refused too: only the base folder, the user's, may
  // lead elsewhere.
  ASSERT_TRUE(QDir(sandbox.cache_dir()).removeRecursively());
  ASSERT_TRUE(QFile::link(elsewhere, sandbox.cache_dir()));
  EXPECT_THROW(scratch_dir("captures"), Error);
  EXPECT_EQ(mode_of(elsewhere), 0755u);
}

}  // namespace
}  // namespace vantu

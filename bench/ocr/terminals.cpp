// Terminal windows as people copy from them: the terminal programs themselves draw known text, and
// the window is grabbed from the X display.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "bench/ocr/corpus.h"
#include "bench/ocr/terminal_texts.h"

namespace vantu::bench {
namespace {

struct Terminal {
  const char* program;
  // Sets the colours on xterm's command line; for sakura it only goes into the sample's name.
  const char* theme;
  int points;
};

const Terminal kTerminals[] = {
    {"xterm", "light", 10}, {"xterm", "dark", 12},  {"xterm", "light", 14},
    {"sakura", "dark", 11}, {"sakura", "dark", 13},
};

QStringList terminal_command(const Terminal& terminal, const QString& title, const QString& file) {
  // The cursor is hidden so that only the text is on screen.
  const QString shell = QString("printf '\\033[?25l'; cat '%1'; exec sleep 60").arg(file);
  if (QString(terminal.program) == "xterm") {
    const bool dark = QString(terminal.theme) == "dark";
    // Both terminals get 84 columns and 12 rows. The longest text has 11 lines, and its final
    // newline moves the cursor to the twelfth row, so nothing scrolls away. A longer text needs
    // more rows here and in the sakura options.
    return {"-T",        title,
            "-fa",       "DejaVu Sans Mono",
            "-fs",       QString::number(terminal.points),
            "-bg",       dark ? "#1e1e1e" : "#ffffff",
            "-fg",       dark ? "#d4d4d4" : "#202020",
            "-geometry", "84x12+0+0",
            "-e",        "sh",
            "-c",        shell};
  }
  // Here the command is passed as one string, so the shell part, which uses single quotes itself,
  // is wrapped in double quotes.
  return {"-t", title,
          "-f", QString("DejaVu Sans Mono %1").arg(terminal.points),
          "-c", "84",
          "-r", "12",
          "-x", "sh -c \"" + shell + "\""};
}

// The window's id once it is mapped, 0 after ten seconds.
WId window_of(const QString& title) {
  QProcess search;
  search.start("xdotool", {"search", "--sync", "--name", title});
  // With --sync xdotool ends only once it has found a match, so its exit is the signal that the
  // window exists. A search that cannot start also ends up here and yields 0.
  if (!search.waitForFinished(10000)) {
    search.kill();
    search.waitForFinished();
    return 0;
  }
  // Takes the first id if several are printed; empty or non-numeric output converts to 0, the same
  // value as a timeout.
  return QString::fromLatin1(search.readAllStandardOutput()).split('\n').value(0).toULongLong();
}

}  // namespace

// Returns whatever could be grabbed and puts the reasons for gaps into `missing`. Without an X
// display or xdotool the result is empty; an absent terminal program is merely skipped.
std::vector<Sample> grab_terminals(QString& missing) {
  std::vector<Sample> samples;
  if (QGuiApplication::platformName() != "xcb") {
    missing = "no X display (bench/ocr/run starts one)";
    return samples;
  }
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
    missing = "xdotool is not installed";
    return samples;
  }
  QTemporaryDir dir;
  int serial = 0;
  for (const Terminal& terminal : kTerminals) {
    if (QStandardPaths::findExecutable(terminal.program).isEmpty()) {
      missing += QString(missing.isEmpty() ? "" : ", ") + terminal.program + " is not installed";
      continue;
    }
    for (const TerminalText& text : terminal_texts()) {
      const QString file = dir.filePath(QString("%1.txt").arg(text.name));
      QFile out(file);
      if (!out.open(QIODevice::WriteOnly)) continue;
      out.write(text.text.toUtf8() + "\n");
      out.close();
      // The number gives each window its own title to search for: five terminals with four texts
      // use 0 to 19 if none is skipped.
      const QString title = QString("vantu-bench-%1").arg(serial++);
      QProcess program;
      program.start(terminal.program, terminal_command(terminal, title, file));
      const WId id = window_of(title);
      // The terminal draws its text a moment after it maps its window.
      QThread::msleep(800);
      // An id of 0 must not reach grabWindow, which would then take the whole screen instead of
      // one window.
      const QPixmap shot = id ? QGuiApplication::primaryScreen()->grabWindow(id) : QPixmap();
      program.kill();
      program.waitForFinished();
      if (shot.isNull()) continue;
      Sample sample;
      sample.name = QString("%1-%2-%3pt-%4")
                        .arg(text.name, terminal.program)
                        .arg(terminal.points)
                        .arg(terminal.theme);
      sample.image = shot.toImage();
      sample.text = text.text;
      sample.kind = "terminal";
      sample.indented = text.indented;
      samples.push_back(sample);
    }
  }
  return samples;
}

}  // namespace vantu::bench

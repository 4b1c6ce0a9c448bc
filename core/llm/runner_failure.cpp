#include "core/llm/runner_failure.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/base/text.h"

namespace vantu::llm {
namespace {

// "0.00.003.493 E text": minutes, seconds, milliseconds and microseconds since the start.
const QRegularExpression kLogLine(
    QStringLiteral("\\A\\d+\\.\\d\\d\\.\\d{3}\\.\\d{3} ([A-Z]) (.*)\\z"));

// Lines that close every failed run and say nothing about its cause.
bool generic(const QString& text) {
  return text.endsWith(QLatin1String("unable to create context")) ||
         text == QLatin1String("to show complete usage, run with -h");
}

QStringList lines_of(const QByteArray& err) {
  QString text = text::from_utf8_lossy(err);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  if (text.endsWith('\n')) text.chop(1);
  return text.split('\n');
}

// The refused argument's line and the reason under it, up to the blank line before the usage.
QString refused_argument(const QStringList& lines) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!lines[i].startsWith(QLatin1String("error while handling argument"))) continue;
    QStringList parts;
    for (qsizetype j = i; j < lines.size() && !text::trimmed(lines[j]).isEmpty(); ++j) {
      if (lines[j] == QLatin1String("usage:")) break;
      parts.append(text::trimmed(lines[j]));
    }
    return parts.join(u' ');
  }
  return {};
}

// The C++ runtime's own report of an exception nothing caught, written as the program aborts
// ("terminate called after throwing ...", then "  what():  <message>"): the program's logger has
// no time to write its own lines then.
std::optional<QString> uncaught_exception(const QStringList& lines) {
  static const QLatin1String kWhat("  what():  ");
  for (const QString& line : lines) {
    if (line.startsWith(kWhat)) return text::trimmed(line.mid(kWhat.size()));
  }
  return std::nullopt;
}

std::optional<QString> logged_error(const QStringList& lines) {
  if (QString refused = refused_argument(lines); !refused.isEmpty()) return refused;
  for (const QString& line : lines) {
    const auto match = kLogLine.match(line);
    if (match.hasMatch() && match.capturedView(1) == u"E" && !generic(match.captured(2))) {
      return match.captured(2);
    }
  }
  return uncaught_exception(lines);
}

}  // namespace

std::optional<QString> runner_logged_error(const QByteArray& err) {
  return logged_error(lines_of(err));
}

QString runner_failure_reason(const QByteArray& err) {
  const QStringList lines = lines_of(err);
  if (auto logged = logged_error(lines)) return *logged;
  const QString& last = lines.back();
  const auto match = kLogLine.match(last);
  return match.hasMatch() ? match.captured(2) : last;
}

}  // namespace vantu::llm

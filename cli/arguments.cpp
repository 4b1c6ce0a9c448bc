/*
 * Turns a command's words into checked values, or throws a UsageError at the first problem. The
 * constructor separates options from positional arguments and compares the positional count with
 * the expected names, so a command that gets an Arguments object can read each named place. The
 * parse functions then check single values and quote the rejected text in the message.
 */
#include "cli/arguments.h"

#include <limits>

namespace vantu::cli {

Arguments::Arguments(const QStringList& args, std::initializer_list<Option> options,
                     const QStringList& positional_names) {
  if (options.size() == 0) {
    m_positional = args;
  } else {
    for (const Option& option : options) {
      m_parser.addOption(QCommandLineOption(option.name, QString(), option.value_name));
    }
    // QCommandLineParser takes the first word as the program's name.
    if (!m_parser.parse(QStringList{QStringLiteral("vantu-cli")} + args)) {
      throw UsageError(m_parser.errorText());
    }
    m_positional = m_parser.positionalArguments();
  }
  if (m_positional.size() < positional_names.size()) {
    throw UsageError(QStringLiteral("missing %1").arg(positional_names[m_positional.size()]));
  }
  if (m_positional.size() > positional_names.size()) {
    throw UsageError(
        QStringLiteral("unexpected argument \"%1\"").arg(m_positional[positional_names.size()]));
  }
}

bool Arguments::is_set(const QString& option) const { return m_parser.isSet(option); }

// An option given with an empty value counts as set, so the result is then empty and not the
// fallback.
QString Arguments::value(const QString& option, const QString& fallback) const {
  return m_parser.isSet(option) ? m_parser.value(option) : fallback;
}

void expect_no_arguments(const QStringList& args) { Arguments(args, {}); }

std::int64_t parse_id(const QString& text, const QString& what) {
  bool ok = false;
  const qint64 id = text.toLongLong(&ok);
  // toLongLong also fails on trailing letters and on overflow, so "12a" and "9223372036854775808"
  // end here as well as "0".
  if (!ok || id < 1) {
    throw UsageError(
        QStringLiteral("%1 must be a whole number of 1 or more, not \"%2\"").arg(what, text));
  }
  return id;
}

int parse_positive_count(const QString& option, const QString& text) {
  bool ok = false;
  const int count = text.toInt(&ok);
  if (!ok || count < 1) {
    // The typed text is filled in last, so a %2 inside it stays as typed.
    throw UsageError(QStringLiteral("--%1 must be a whole number from 1 to %2, not \"%3\"")
                         .arg(option)
                         .arg(std::numeric_limits<int>::max())
                         .arg(text));
  }
  return count;
}

structure::Format parse_format_option(const QString& text) {
  const auto format = structure::parse_format(text.toStdString());
  if (!format) {
    throw UsageError(
        QStringLiteral("--format must be plain, rich, markdown or visual, not \"%1\"").arg(text));
  }
  return *format;
}

}  // namespace vantu::cli

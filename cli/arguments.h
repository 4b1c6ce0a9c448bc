// The arguments of one vantu-cli command: its options (parsed by QCommandLineParser, so "--limit
// 5",
// "--limit=5" and "--" work as everywhere) and its positional arguments. Anything wrong ends the
// command with a UsageError that names the fault; main prints it above the command's usage line
// and exits with status 2.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "core/structure/block_tree.h"

namespace vantu::cli {

// A command line a command cannot run with; what() says what is wrong.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

// An option of a command: a flag, or one taking a value when value_name is given.
struct Option {
  QString name;
  QString value_name = {};
};

class Arguments {
 public:
  // Parses `args` (the words after the command's name) against the command's options and the
  // names of its positional arguments, which must all be present. A command without options takes
  // every word as a positional argument, so values such as "-1" reach its own checks.
  // Throws UsageError for an unknown option, a missing value or a wrong number of arguments.
  Arguments(const QStringList& args, std::initializer_list<Option> options,
            const QStringList& positional_names = {});

  bool is_set(const QString& option) const;
  // The option's value (the last one when given twice); `fallback` when it is absent.
  QString value(const QString& option, const QString& fallback = {}) const;
  // The positional argument of that place, in the order of the names.
  const QString& positional(qsizetype index) const { return m_positional.at(index); }

 private:
  QCommandLineParser m_parser;
  QStringList m_positional;
};

// Throws UsageError when a command that takes nothing is given something.
void expect_no_arguments(const QStringList& args);

// A capture id: a whole number of 1 or more. Throws UsageError naming `what` otherwise.
std::int64_t parse_id(const QString& text, const QString& what = QStringLiteral("ID"));
// A count of 1 or more for an option such as --limit. Throws UsageError otherwise.
int parse_positive_count(const QString& option, const QString& text);
// One of plain, rich, markdown and visual. Throws UsageError otherwise.
structure::Format parse_format_option(const QString& text);

}  // namespace vantu::cli

/*
 * Walks an argument list once from the left, compares each element whole with two fixed tables,
 * and throws at the first element that breaks the rules.
 */
#include "core/llm/validate_args.h"

#include <QRegularExpression>
#include <array>

#include "core/base/errors.h"

namespace vantu::llm {
namespace {

constexpr std::array kSwitches = {"-no-cnv", "--no-display-prompt", "--simple-io", "--no-warmup"};
constexpr std::array kValueFlags = {"--temp", "-s", "-n", "-c"};

template <std::size_t N>
bool is_one_of(const QString& arg, const std::array<const char*, N>& names) {
  for (const char* name : names) {
    if (arg == QLatin1String(name)) return true;
  }
  return false;
}

}  // namespace

bool is_number(const QString& value) {
  // Anchored with \z, because $ would also match before a final newline and let "1\n" through.
  static const QRegularExpression kNumber(
      R"(\A(?:[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)"
      R"(|[+-]?(?:inf|infinity|nan))\z)",
      QRegularExpression::CaseInsensitiveOption);
  return kNumber.match(value).hasMatch();
}

void validate_args(const QStringList& args) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (is_one_of(arg, kSwitches)) continue;
    if (!is_one_of(arg, kValueFlags)) throw Error("Flag " + arg.toStdString() + " is not allowed");
    if (i + 1 == args.size()) throw Error("A flag is missing its value");
    // Stepping i here consumes the value, so it is never tested as a flag: after "-s", "1" the
    // next round starts past the "1".
    const QString& value = args[++i];
    if (!is_number(value)) throw Error("Flag value " + value.toStdString() + " is not a number");
  }
}

}  // namespace vantu::llm

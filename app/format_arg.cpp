/*
 * The lookup is parse_format's; its empty result becomes an ArgError that carries the argument's
 * name and quotes the rejected text.
 */
#include "app/format_arg.h"

namespace vantu::app {

structure::Format format_arg(const Args& args, const char* name) {
  const QString text = args.string(name);
  const auto format = structure::parse_format(text.toStdString());
  if (!format) {
    throw ArgError{name, "unknown variant `" + text.toStdString() +
                             "`, expected one of `plain`, `rich`, `markdown`, `visual`"};
  }
  return *format;
}

}  // namespace vantu::app

// Decoding of a command's arguments before the command runs. A call carries either a JSON object
// whose keys are the camelCase argument names, or the raw bytes of one command's body. A missing
// key or a value of the wrong type stops the call with a message that names the argument and says
// why, in the words of the decoder ("missing field `captureId`", "invalid type: string \"x\",
// expected i64").
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"

namespace vantu::app {

// An argument that could not be decoded.
struct ArgError {
  std::string arg;     // the argument's name as the page wrote it
  std::string reason;  // the decoder's reason
};

// The rejection text of a call whose arguments could not be decoded:
// "invalid args `<arg>` for command `<command>`: <reason>".
std::string rejection_message(const std::string& command, const ArgError& error);

// The selection rectangle of the overlay page: top-left corner, width and height.
struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

class Args {
 public:
  // The arguments of a JSON call. "" and "null" mean no arguments. Throws ArgError (with an empty
  // argument name) when the text is not a JSON object.
  static Args from_json_text(const QString& text);
  // The body of a raw-bytes call.
  static Args from_bytes(QByteArray body);

  // Typed readers. Each throws ArgError naming the argument when it is missing, null or of
  // another type. Integers are exact (a number with a fraction is refused); numbers accept
  // integers and fractions alike.
  QString string(const char* name) const;
  std::int64_t i64(const char* name) const;
  double f64(const char* name) const;
  bool boolean(const char* name) const;
  QStringList strings(const char* name) const;
  Rect rect(const char* name) const;
  // The value of an argument as given, for commands that take a JSON document (a tree of parts).
  const json::Json& value(const char* name) const;
  // Optional forms: nothing when the key is absent or null; otherwise as above.
  std::optional<QString> optional_string(const char* name) const;
  std::optional<std::int64_t> optional_i64(const char* name) const;
  std::optional<bool> optional_boolean(const char* name) const;
  std::vector<std::int64_t> i64_list(const char* name) const;

  // The raw body, or nothing for a JSON call.
  const std::optional<QByteArray>& bytes() const { return m_bytes; }

  // The names the command declares it reads. From now on, reading another name is a mistake of
  // the command, not of the page: it throws std::logic_error naming the argument.
  void declare(const std::vector<std::string>& names) { m_declared = &names; }

 private:
  Args() = default;
  const json::Json& field(const char* name) const;
  bool present(const char* name) const;
  void check_declared(const char* name) const;

  json::Json m_object = json::Json::object();
  std::optional<QByteArray> m_bytes;
  const std::vector<std::string>* m_declared = nullptr;
};

}  // namespace vantu::app

// The named errors of cleaning. Screens tell a stop (shown quietly) from a failure (shown as its
// message); every failure names the cleaner it happened in.
#pragma once

#include <QString>
#include <string>

#include "core/base/errors.h"

namespace vantu::cleaners {

// A cleaner could not finish; the message is meant for the user and ends with "Nothing was
// copied.". cleaner() is the id of the cleaner at fault.
class CleanerError : public Error {
 public:
  CleanerError(QString cleaner, const QString& message)
      : Error(message.toStdString()), m_cleaner(std::move(cleaner)) {}
  std::string_view name() const noexcept override { return "CleanerError"; }
  const QString& cleaner() const noexcept { return m_cleaner; }

 private:
  QString m_cleaner;
};

// The cleaning was stopped by its caller.
class CleanAbortedError : public Error {
 public:
  CleanAbortedError() : Error("Stopped. Nothing was copied.") {}
  std::string_view name() const noexcept override { return "CleanAbortedError"; }
};

}  // namespace vantu::cleaners

// The named error of cleaning: every failure names the cleaner it happened in. A stopped cleaning
// throws the system's one StoppedError (core/base/errors.h), which screens show quietly.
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

}  // namespace vantu::cleaners
